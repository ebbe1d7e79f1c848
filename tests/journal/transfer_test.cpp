// Export and import: round trips through the JSON format and the two commands, and files that must be
// refused whole, each naming its first problem and where it is.
#include "journal/transfer.hpp"
#include "engine/markup.hpp"
#include "journal_fixture.hpp"

#include <fstream>
#include <sstream>

using namespace journal_test;

namespace {

// Spreads of one and three positions; a title's markup marks it so the test can see it was made here.
const import_rules rules{[](std::string_view id) { return id == "one"     ? 1
                                                          : id == "p n b" ? 3
                                                                          : -1; },
                         [](std::string_view t) { return "<<tag#3|255|>>" + ts_plain(t); }};

// Three entries that differ where the format could lose something: a three-card reading, a
// one-card reading with another offset, and a day card. Their order matters, since the title test
// below picks the second entry by index.
std::vector<entry> sample() {
    entry a = reading(0, {0, 21, 7});
    a.id = new_id();
    // Quotes, a backslash, a line break, a tab and a control character need escaping in a JSON
    // string, and the Cyrillic and the emoji are UTF-8 sequences of two and four bytes. A slip in
    // escaping or decoding shows up as an unequal note.
    a.note = "Строка «один»\nстрока \"два\"\t\\ и 😊 и \x01";
    a.cards[1].reversed = true;
    entry b = reading(1, {5}, "one");
    b.id = new_id();
    b.utc_ms += 250;  // milliseconds survive
    // Minutes behind UTC: -330 is -05:30. The instant is 06:01:00.250 UTC, so the local time
    // written to the file must be 00:31:00.250, as the round-trip test expects.
    b.offset_min = -330;
    b.title = "<<tag#8|https://example.org|>>ссылка";
    entry c = reading(2, {13});
    c.id = new_id();
    c.kind = kind_day_card;
    c.spread_id = "";
    c.title = "Карта дня";
    std::vector<entry> all = {a, b, c};
    // Import builds the markup from the title through these same rules, so the samples must do it
    // too, after their titles are set. Otherwise comparing whole entries would fail on this field
    // alone.
    for (entry& e : all) e.title_markup = rules.title_markup(e.title);
    return all;
}

// Compares whole entries, so a field dropped by either direction fails here. The text itself is
// also checked, because a writer and a reader sharing the same mistake would still agree with each
// other.
TEST(transfer_test, entries_come_back_from_their_json_exactly) {
    const std::vector<entry> entries = sample();
    const std::string text = to_json(entries);
    const import_read back = from_json(text, rules);
    ASSERT_EQ(back.problem, "");
    EXPECT_EQ(back.entries, entries);
    // A time on a whole second is written without a fraction, while the 250 ms of the second entry
    // appear as .250. Both keep the entry's own offset instead of being turned into UTC.
    EXPECT_NE(text.find("\"time\": \"2027-01-05T09:00:00+03:00\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"time\": \"2027-01-05T00:31:00.250-05:30\""), std::string::npos) << text;
    EXPECT_EQ(from_json(to_json({}), rules).problem, "");
}

// A title brought by a file is markup only through the rules, which draw it as written: the link in it
// is text.
TEST(transfer_test, an_imported_title_never_becomes_markup) {
    const import_read back = from_json(to_json(sample()), rules);
    ASSERT_EQ(back.problem, "");
    const entry& e = back.entries[1];
    EXPECT_EQ(e.title, "<<tag#8|https://example.org|>>ссылка");
    EXPECT_EQ(e.title_markup, rules.title_markup(e.title));
    // The rules open their markup with tag 3, so finding tag 8 here would mean the title's own
    // markup got through unescaped.
    EXPECT_EQ(e.title_markup.find("<<tag#8"), std::string::npos);
}

std::string with_entry(const std::string& fields) {
    return "{\"format\": \"tarot-journal\", \"version\": 1, \"entries\": [\n{" + fields + "}]}";
}

// A valid entry that the cases spoil one piece at a time. The id comes first on purpose: after the
// brace, the quoted key, the colon and a space, its value starts at column 8. Changing the
// spelling or spacing here breaks the replacements and the expected columns.
const std::string good_fields =
    "\"id\": \"0123456789abcdef0123456789abcdef\", \"kind\": \"reading\", \"time\": "
    "\"2027-01-05T10:00:00+03:00\", "
    "\"spread\": \"one\", \"title\": \"t\", \"cards\": [{\"card\": 4, \"reversed\": false}], \"note\": \"\"";

// Changes the first match only. If the text is not there, the expectation names it and the replace
// call then throws std::out_of_range, so a case that no longer matches good_fields cannot quietly
// test an unchanged file.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return s.replace(at, from.size(), to);
}

// The unspoiled entry must pass first; only then can a refusal below be put down to the one thing
// its case changed.
TEST(transfer_test, a_bad_file_imports_nothing_and_names_its_first_problem) {
    ASSERT_EQ(from_json(with_entry(good_fields), rules).problem, "");
    // Each problem is a fragment to be found in the message, so some cases stop before the column
    // number. Columns count from 1: in the repeated key case the first pair and its comma fill
    // columns 2 to 13, a space follows, and the second key starts at 15.
    const struct {
        const char* what;
        std::string text;
        const char* problem;
    } cases[] = {
        {"not JSON", "hello", "line 1, column 1: expected a value"},
        {"cut short", with_entry(good_fields).substr(0, 60), "line 2, column "},
        {"not UTF-8", "{\"format\": \"tarot-\xff\"}", "line 1, column 19: the file is not UTF-8 text"},
        {"too deep", std::string(100, '[') + std::string(100, ']'), "nested more than 64 deep"},
        {"a key twice", "{\"format\": 1, \"format\": 2}", "line 1, column 15: the key \"format\" is given twice"},
        {"trailing text", with_entry(good_fields) + " x", "unexpected text after the end"},
        {"another program's JSON", "{\"name\": \"x\"}", "not a journal"},
        {"a newer version", replaced(with_entry(good_fields), "\"version\": 1", "\"version\": 2"),
         "version 2 is newer than this app reads (1)"},
        {"no version", replaced(with_entry(good_fields), "\"version\": 1", "\"versio\": 1"), "version"},
        {"a bad card number", replaced(with_entry(good_fields), "\"card\": 4", "\"card\": 22"),
         "entries[0].cards[0].card (line 2, column "},
        {"a fractional card", replaced(with_entry(good_fields), "\"card\": 4", "\"card\": 4.5"),
         "expected a card number from 0 to 21"},
        {"a missing field", replaced(with_entry(good_fields), ", \"note\": \"\"", ""),
         "entries[0] (line 2, column 1): the field \"note\" is missing"},
        {"a wrong type", replaced(with_entry(good_fields), "\"title\": \"t\"", "\"title\": 5"),
         "entries[0].title (line 2, column "},
        {"a bad id", replaced(with_entry(good_fields), "0123456789abcdef0123456789abcdef", "x"),
         "entries[0].id (line 2, column 8): expected 32 lower-case hex digits"},
        {"a time without offset", replaced(with_entry(good_fields), "10:00:00+03:00", "10:00:00"),
         "entries[0].time"},
        {"an unknown kind", replaced(with_entry(good_fields), "\"reading\"", "\"tea\""), "entries[0].kind"},
        {"an unknown spread", replaced(with_entry(good_fields), "\"one\"", "\"seven\""), "no spread \"seven\""},
        {"too many cards",
         replaced(with_entry(good_fields), "false}]", "false}, {\"card\": 1, \"reversed\": false}]"),
         "expected 1 cards, one a position, not 2"},
        {"the second entry bad",
         replaced(with_entry(good_fields), "\"note\": \"\"}", "\"note\": \"\"}, {\"id\": 1}"), "entries[1].id"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const import_read r = from_json(c.text, rules);
        EXPECT_NE(r.problem.find(c.problem), std::string::npos) << r.problem;
        // This holds even for the case whose first entry is good and second is bad: nothing read
        // before the problem is handed back.
        EXPECT_TRUE(r.entries.empty());
    }
}

// Goes through the same functions as the two commands and checks their output word for word. The
// second import of the same file must recognise all three entries as already present and add none.
TEST_F(journal_fixture, export_then_import_twice_into_another_journal_makes_no_duplicates) {
    std::vector<entry> expected = sample();
    {
        auto j = open();
        for (const entry& e : expected) j->save(e);
    }
    // The file is written into the journal's own folder, which is also the folder searched below
    // for a leftover temporary file.
    const std::string file = (folder.path / "backup.json").string();
    std::ostringstream out, err;
    ASSERT_EQ(export_journal(folder.path.string(), file, out, err), 0) << err.str();
    EXPECT_EQ(out.str(), "wrote " + file + ": 3 entries\n");
    for (const auto& f : fs::directory_iterator(folder.path))  // the temporary file was renamed, not left
        EXPECT_FALSE(f.path().filename().string().starts_with(".backup")) << f.path();

    temp_folder phone;
    std::ostringstream out1, out2, err2;
    ASSERT_EQ(import_journal(phone.path.string(), file, rules, out1, err2), 0) << err2.str();
    EXPECT_EQ(out1.str(), "imported 3 entries from " + file + " (0 already in the journal)\n");
    ASSERT_EQ(import_journal(phone.path.string(), file, rules, out2, err2), 0) << err2.str();
    EXPECT_EQ(out2.str(), "imported 0 entries from " + file + " (3 already in the journal)\n");
    options o;
    o.folder = phone.path.string();
    journal j(o);
    // The journal is expected to list its entries oldest first, so the samples are put in that
    // order whatever order sample() builds them in.
    std::sort(expected.begin(), expected.end(),
              [](const entry& a, const entry& b) { return a.utc_ms < b.utc_ms; });
    EXPECT_EQ(j.everything().wait(), expected);
}

TEST_F(journal_fixture, a_refused_import_leaves_the_journal_as_it_was) {
    open()->save(reading(0, {1, 2, 3}));
    const fs::path file = folder.path / "bad.json";
    std::ofstream(file) << with_entry(good_fields) << ",";
    std::ostringstream out, err;
    EXPECT_EQ(import_journal(folder.path.string(), file.string(), rules, out, err), 1);
    // The second line holds a brace, the fields and three closing brackets, which is the fields'
    // length plus 4, so the stray comma stands at plus 5.
    EXPECT_EQ(err.str(), file.string() + ": line 2, column " + std::to_string(good_fields.size() + 5) +
                             ": unexpected text after the end of the JSON value; nothing was imported\n");
    // The entry in the file was good in itself, so a count of 2 would mean that import wrote
    // before it had read to the end.
    EXPECT_EQ(open()->everything().wait().size(), 1u);

    std::ostringstream err2;
    EXPECT_EQ(import_journal(folder.path.string(), (folder.path / "none.json").string(), rules, out, err2), 1);
    EXPECT_NE(err2.str().find("No such file or directory"), std::string::npos) << err2.str();
}

// A mistyped folder must be reported, not created as an empty journal, and no export file may be
// left behind either.
TEST_F(journal_fixture, exporting_a_folder_without_a_journal_fails_and_makes_none) {
    std::ostringstream out, err;
    const fs::path nowhere = folder.path / "typo";
    EXPECT_EQ(export_journal(nowhere.string(), (folder.path / "x.json").string(), out, err), 1);
    EXPECT_NE(err.str().find("no journal in"), std::string::npos);
    EXPECT_FALSE(fs::exists(nowhere));
    EXPECT_FALSE(fs::exists(folder.path / "x.json"));
}

}  // namespace
