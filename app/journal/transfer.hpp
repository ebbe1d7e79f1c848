#pragma once
// The journal as a JSON file, for a backup or a move to a new phone (the format is in the README):
//
//   {"format": "tarot-journal", "version": 1, "entries": [
//     {"id": "3f2a…", "kind": "reading", "time": "2027-01-05T10:00:00+03:00", "spread": "p n b",
//      "title": "ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ", "cards": [{"card": 5, "reversed": false}, …], "note": ""}]}
#include "journal/journal.hpp"

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace tarot::journal {

inline constexpr int transfer_version = 1;

// What an import must know of the app: how many positions a spread has (-1 for a spread it does not
// know), and the markup that draws a title read from a file exactly as written.
struct import_rules {
    std::function<int(std::string_view spread_id)> positions;
    std::function<std::string(std::string_view plain_title)> title_markup;
};

std::string to_json(const std::vector<entry>& entries);

struct import_read {
    std::vector<entry> entries;
    std::string problem;  // the first one, with its place: "line 4, column 18: …" or "entries[2].cards: …"
};
// All of the file or nothing: entries only when problem is empty.
import_read from_json(std::string_view text, const import_rules& rules);

// The commands: they open the journal in the folder, report on out or err, and give the exit status.
int export_journal(const std::string& folder, const std::string& file, std::ostream& out, std::ostream& err);
int import_journal(const std::string& folder, const std::string& file, const import_rules& rules,
                   std::ostream& out, std::ostream& err);

}  // namespace tarot::journal
