#include "journal/warm_up.hpp"

#include "journal/store.hpp"

#include <sqlite3.h>

#include <memory>
#include <string>

namespace tarot::journal {
namespace {

// What the pieces share: a bare connection for the schema's statements one at a time, then a store in
// memory for the calls the app makes as it starts.
struct scratch {
    sqlite3* db = nullptr;
    std::string schema;    // the statements not run yet
    std::size_t next = 0;  // where the next one starts in schema
    std::vector<std::string> messages;
    std::unique_ptr<store> kept;
    ~scratch() {
        kept.reset();
        if (db) sqlite3_close_v2(db);
    }
};

void prepare_only(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    sqlite3_finalize(st);
}

// The schema's next statement on the bare connection, as the journal's migration runs it.
void run_next_statement(scratch& s) {
    if (!s.db || s.next >= s.schema.size()) return;
    sqlite3_stmt* st = nullptr;
    const char* start = s.schema.c_str() + s.next;
    const char* rest = nullptr;
    if (sqlite3_prepare_v2(s.db, start, -1, &st, &rest) != SQLITE_OK || !rest) {
        s.next = s.schema.size();
    } else {
        s.next += static_cast<std::size_t>(rest - start);
        if (st) sqlite3_step(st);
    }
    sqlite3_finalize(st);
}

}  // namespace

std::vector<std::function<void()>> warm_up_pieces() {
    auto s = std::make_shared<scratch>();
    for (const migration& m : migrations()) s->schema += m.sql;
    std::vector<std::function<void()>> pieces;
    pieces.emplace_back([] { sqlite3_initialize(); });
    pieces.emplace_back([s] { sqlite3_open_v2(":memory:", &s->db, SQLITE_OPEN_READWRITE, nullptr); });
    // SQLite's largest functions each in a piece of their own where they can be: the parser with the
    // pragmas, the statement engine, the query planner, then the schema's first reading.
    pieces.emplace_back([s] { prepare_only(s->db, "PRAGMA foreign_keys = ON"); });
    pieces.emplace_back([s] { sqlite3_exec(s->db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr); });
    pieces.emplace_back([s] { prepare_only(s->db, "SELECT 1 WHERE 0"); });
    pieces.emplace_back([s] { prepare_only(s->db, "SELECT count(*) FROM sqlite_schema"); });
    pieces.emplace_back(
        [s] { sqlite3_exec(s->db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr); });
    // One piece a statement: each ends with ';', and a piece with none left does nothing.
    for (const char c : s->schema)
        if (c == ';') pieces.emplace_back([s] { run_next_statement(*s); });
    pieces.emplace_back([s] { run_next_statement(*s); });
    pieces.emplace_back([s] { sqlite3_exec(s->db, "PRAGMA quick_check(1)", nullptr, nullptr, nullptr); });
    pieces.emplace_back([s] {
        sqlite3_close_v2(s->db);
        s->db = nullptr;
    });
    // The store's own calls, now mostly warm: its opening, then today's card as the menu looks for it and
    // draws one.
    pieces.emplace_back([s] { s->kept = std::make_unique<store>("", s->messages); });
    pieces.emplace_back([s] {
        page p;
        page_query q;
        q.kind = std::string(kind_day_card);
        s->kept->newest(q, p);
    });
    pieces.emplace_back([s] {
        std::optional<std::string> value;
        s->kept->setting("warm", value);
    });
    pieces.emplace_back([s] {
        entry e;
        e.kind = std::string(kind_day_card);
        e.cards = {{0, false}};
        s->kept->insert(e);
    });
    pieces.emplace_back([s] { s->kept.reset(); });
    return pieces;
}

}  // namespace tarot::journal
