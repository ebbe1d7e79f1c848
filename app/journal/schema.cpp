// The journal's schema, one step per version. A step is never edited once released: a change of the
// schema is a new step at the end, which takes every older journal forward in its own transaction.
#include "journal/store.hpp"

namespace tarot::journal {

const std::vector<migration>& migrations() {
    static const std::vector<migration> steps = {
        {1,
         // Entries are found by their random id and listed by time; their cards live beside them, one row
         // per position, so that statistics are a count over one table. The small integer key keeps
         // those rows far smaller than the 32-digit id would.
         "CREATE TABLE entries ("
         "  n INTEGER PRIMARY KEY,"
         "  id TEXT NOT NULL UNIQUE,"
         "  kind TEXT NOT NULL,"
         "  utc_ms INTEGER NOT NULL,"
         "  offset_min INTEGER NOT NULL,"
         "  spread_id TEXT NOT NULL,"
         "  title TEXT NOT NULL,"
         "  title_markup TEXT NOT NULL,"
         "  note TEXT NOT NULL DEFAULT '');"
         "CREATE INDEX entries_by_time ON entries (utc_ms, id);"
         "CREATE TABLE cards ("
         "  entry INTEGER NOT NULL REFERENCES entries (n) ON DELETE CASCADE,"
         "  position INTEGER NOT NULL,"
         "  card INTEGER NOT NULL CHECK (card BETWEEN 0 AND 21),"
         "  reversed INTEGER NOT NULL DEFAULT 0 CHECK (reversed IN (0, 1)),"
         "  PRIMARY KEY (entry, position)) WITHOUT ROWID;"
         // Statistics count the cards from this index alone.
         "CREATE INDEX cards_by_card ON cards (card);"
         "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID;"},
    };
    return steps;
}

}  // namespace tarot::journal
