// Export and import. An import reads and checks the whole file before anything is merged, and the merge
// is one transaction: a file is taken whole or not at all.
#include "journal/transfer.hpp"

#include "journal/json.hpp"
#include "platform/clock.hpp"
#include "platform/file_write.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

namespace tarot::journal {
namespace {

// Turns journal entries into JSON text and back, and runs the two commands that move them between
// a folder's journal and a file. Writing is plain string building. Reading parses the text into a
// tree of values, then checks that tree field by field, carrying a JSON path along so that a
// problem can be reported with its place. Checks fail by throwing bad, which from_json catches
// beside the parser's own error and turns into a problem string. The commands print that string or
// the journal's messages and return 0 or 1.
constexpr std::string_view format_name = "tarot-journal";

// The time as ISO 8601 with its offset, with milliseconds only when there are any.
std::string iso_time(const entry& e) {
    std::string iso = platform::iso_local_time({e.utc_ms, e.offset_min});
    // The remainder of a negative number is negative in C++, so 1000 is added before the second
    // remainder: utc_ms of -1 gives -1, then 999, and stays 999, while 250 gives 1250 and then 250
    // again.
    if (const auto ms = ((e.utc_ms % 1000) + 1000) % 1000; ms != 0) {
        char frac[8];
        std::snprintf(frac, sizeof frac, ".%03d", static_cast<int>(ms));
        // Offset 19 is just past the seconds in "2027-01-05T10:00:00+03:00", so 250 ms gives
        // "2027-01-05T10:00:00.250+03:00".
        iso.insert(19, frac);
    }
    return iso;
}

using json::value;
using kind = value::kind;

// A problem with a value: its JSON path and its place.
struct bad {
    std::string what;
};

std::string place(const std::string& path, const value& v) {
    return path + " (line " + std::to_string(v.line) + ", column " + std::to_string(v.column) + ")";
}

// A missing field is reported at the place of the object that lacks it, a field of the wrong type
// at its own place. The result refers into the parsed document, so use it only while that document
// lives.
const value& field(const value& object, const std::string& path, const char* name, kind type,
                   const char* type_name) {
    const value* v = object.field(name);
    if (!v) throw bad{place(path, object) + ": the field \"" + name + "\" is missing"};
    if (v->type != type) throw bad{place(path + "." + name, *v) + ": expected " + type_name};
    return *v;
}

std::string text_field(const value& object, const std::string& path, const char* name) {
    return field(object, path, name, kind::string, "a string").text;
}

// Both bounds are inclusive: for 0 to 21, 21 passes while 21.5 and 22 fail. NaN fails too, since
// it never equals itself. Callers rely on this check before they cast the number to an integer
// type.
bool whole_in(const value& v, double low, double high) {
    return v.type == kind::number && std::floor(v.number) == v.number && v.number >= low && v.number <= high;
}

entry read_entry(const value& v, const std::string& path, const import_rules& rules) {
    if (v.type != kind::object) throw bad{place(path, v) + ": expected an object"};
    entry e;
    e.id = text_field(v, path, "id");
    // Once text_field has returned, the field is known to exist, which is why the message can
    // dereference v.field("id") without a test. The same holds for the kind, time and spread
    // messages below.
    if (e.id.size() != 32 || e.id.find_first_not_of("0123456789abcdef") != std::string::npos)
        throw bad{place(path + ".id", *v.field("id")) + ": expected 32 lower-case hex digits"};
    e.kind = text_field(v, path, "kind");
    if (e.kind != kind_reading && e.kind != kind_day_card)
        throw bad{place(path + ".kind", *v.field("kind")) + ": expected \"reading\" or \"day_card\", not \"" +
                  e.kind + "\""};
    const std::string time = text_field(v, path, "time");
    const auto t = platform::parse_iso_local_time(time);
    if (!t)
        throw bad{place(path + ".time", *v.field("time")) +
                  ": expected a date and time with its offset, such as 2027-01-05T10:00:00+03:00"};
    e.utc_ms = t->utc_ms;
    e.offset_min = t->offset_min;
    e.spread_id = text_field(v, path, "spread");
    e.title = text_field(v, path, "title");
    // The markup is not taken from the file: it is rebuilt from the plain title by the app's rule.
    e.title_markup = rules.title_markup(e.title);
    e.note = text_field(v, path, "note");

    const value& cards = field(v, path, "cards", kind::array, "an array");
    // A day's card always has one position, so its spread id is not looked up and can be any
    // string. For a reading the spread decides the number.
    const int positions = e.kind == kind_day_card ? 1 : rules.positions(e.spread_id);
    // This must come before the count is compared, or an unknown spread would be reported as
    // "expected -1 cards".
    if (positions < 0)
        throw bad{place(path + ".spread", *v.field("spread")) + ": no spread \"" + e.spread_id + "\""};
    if (static_cast<int>(cards.items.size()) != positions)
        throw bad{place(path + ".cards", cards) + ": expected " + std::to_string(positions) +
                  " cards, one a position, not " + std::to_string(cards.items.size())};
    for (std::size_t k = 0; k < cards.items.size(); ++k) {
        const std::string at = path + ".cards[" + std::to_string(k) + "]";
        const value& c = cards.items[k];
        if (c.type != kind::object) throw bad{place(at, c) + ": expected an object"};
        // Looked up by hand rather than through field, so that a string, 2.5 and 22 all get the
        // one message naming the range.
        const value* number = c.field("card");
        if (!number) throw bad{place(at, c) + ": the field \"card\" is missing"};
        if (!whole_in(*number, 0, 21))
            throw bad{place(at + ".card", *number) + ": expected a card number from 0 to 21"};
        const bool reversed = field(c, at, "reversed", kind::boolean, "true or false").boolean;
        // The cast loses nothing, as whole_in has passed the number. Cards keep the order of the
        // file, which is the order of the positions.
        e.cards.push_back({static_cast<int>(number->number), reversed});
    }
    return e;
}

}  // namespace

std::string to_json(const std::vector<entry>& entries) {
    std::string out = "{\n  \"format\": \"" + std::string(format_name) +
                      "\",\n  \"version\": " + std::to_string(transfer_version) + ",\n  \"entries\": [";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const entry& e = entries[i];
        // The comma goes before each entry but the first, so none trails after the last.
        out += i ? ",\n    {" : "\n    {";
        out += "\"id\": ";
        json::put_string(out, e.id);
        out += ", \"kind\": ";
        json::put_string(out, e.kind);
        out += ", \"time\": ";
        json::put_string(out, iso_time(e));
        out += ",\n     \"spread\": ";
        json::put_string(out, e.spread_id);
        out += ", \"title\": ";
        json::put_string(out, e.title);
        out += ",\n     \"cards\": [";
        for (std::size_t k = 0; k < e.cards.size(); ++k) {
            if (k) out += ", ";
            out += "{\"card\": " + std::to_string(e.cards[k].card) +
                   ", \"reversed\": " + (e.cards[k].reversed ? "true" : "false") + "}";
        }
        out += "],\n     \"note\": ";
        json::put_string(out, e.note);
        out += "}";
    }
    // With no entries the bracket closes on the line that opened it, giving "entries": [].
    out += entries.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

import_read from_json(std::string_view text, const import_rules& rules) {
    import_read result;
    try {
        const value doc = json::parse(text);
        if (doc.type != kind::object) throw bad{place("the file", doc) + ": expected a JSON object"};
        const value* format = doc.field("format");
        if (!format || format->type != kind::string || format->text != format_name)
            throw bad{"not a journal: the field \"format\" must be \"" + std::string(format_name) + "\""};
        const value* version = doc.field("version");
        // The upper bound keeps the number well within long long for the message below. A missing
        // version has no place of its own, so the document's is given.
        if (!version || !whole_in(*version, 1, 1e9))
            throw bad{place("version", version ? *version : doc) + ": expected a whole number from 1"};
        // Checked before the entries, so a file of version 2 is refused for its version and not
        // for some field these rules don't expect.
        if (version->number > transfer_version)
            throw bad{"version " + std::to_string(static_cast<long long>(version->number)) +
                      " is newer than this app reads (" + std::to_string(transfer_version) + "): update the app"};
        const value& entries = field(doc, "the file", "entries", kind::array, "an array");
        for (std::size_t i = 0; i < entries.items.size(); ++i) {
            const std::string path = "entries[" + std::to_string(i) + "]";
            result.entries.push_back(read_entry(entries.items[i], path, rules));
        }
    } catch (const json::error& e) {
        // Entries read before the failure are dropped: if entries[2] is bad, the two already held
        // go as well.
        result.entries.clear();
        result.problem = "line " + std::to_string(e.line) + ", column " + std::to_string(e.column) + ": " + e.what;
    } catch (const bad& b) {
        result.entries.clear();
        result.problem = b.what;
    }
    return result;
}

namespace {
std::string entries_text(std::size_t n) { return std::to_string(n) + (n == 1 ? " entry" : " entries"); }

void tell(journal& j, std::ostream& err) {
    for (const std::string& m : j.take_messages()) err << m << "\n";
}
}  // namespace

int export_journal(const std::string& folder, const std::string& file, std::ostream& out, std::ostream& err) {
    // A folder named by mistake is not given an empty journal of its own.
    std::error_code ec;
    // With an error code exists does not throw, and a folder that can't be examined counts as
    // having no journal.
    if (!std::filesystem::exists(std::filesystem::path(folder) / file_name, ec)) {
        err << "no journal in " << folder << " (" << file_name << " is not there)\n";
        return 1;
    }
    options o;
    o.folder = folder;
    journal j(std::move(o));
    const pending<std::vector<entry>> all = j.everything();
    tell(j, err);
    // A journal that is not on disk is refused even if the read succeeded, since its entries would
    // not be those of the folder's file.
    if (!j.on_disk()) {
        err << "cannot read the journal in " << folder << "\n";
        return 1;
    }
    if (all.failed()) {
        err << "cannot read the journal in " << folder << ": " << all.error() << "\n";
        return 1;
    }
    try {
        // A failed write arrives as an exception and becomes a message and status 1.
        platform::write_file(file, to_json(all.value()));
    } catch (const std::exception& e) {
        err << e.what() << "\n";
        return 1;
    }
    out << "wrote " << file << ": " << entries_text(all.value().size()) << "\n";
    return 0;
}

int import_journal(const std::string& folder, const std::string& file, const import_rules& rules,
                   std::ostream& out, std::ostream& err) {
    // Binary mode keeps the bytes as they are in the file, with no translation of line ends.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        err << "cannot read " << file << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    std::ostringstream bytes;
    // An empty file inserts nothing and sets the fail bit on bytes, but str() still gives an empty
    // string, which is left to the parser to judge.
    bytes << in.rdbuf();
    const import_read read = from_json(bytes.str(), rules);
    // The journal is opened only after this check, so a file that fails it leaves the folder
    // untouched.
    if (!read.problem.empty()) {
        err << file << ": " << read.problem << "; nothing was imported\n";
        return 1;
    }
    options o;
    o.folder = folder;
    journal j(std::move(o));
    const pending<merge_result> merged = j.merge(read.entries);
    tell(j, err);
    if (merged.failed()) {
        err << "cannot import into the journal in " << folder << ": " << merged.error()
            << "; nothing was imported\n";
        return 1;
    }
    // With 3 added and 2 known this reads "imported 3 entries from FILE (2 already in the
    // journal)".
    out << "imported " << entries_text(static_cast<std::size_t>(merged.value().added)) << " from " << file << " ("
        << merged.value().known << " already in the journal)\n";
    return 0;
}

}  // namespace tarot::journal
