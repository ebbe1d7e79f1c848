// What lies at the journal's path when the app starts, and what the app does about it: a file that is not
// a journal of ours is moved aside, never deleted, and a fresh journal starts; a newer version's journal
// is only read; a disk that takes no more loses nothing already saved.
#include "journal_fixture.hpp"

#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <fstream>
#include <random>
#include <sstream>

using namespace journal_test;

namespace {

std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_bytes(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

void sql(const std::string& path, const std::string& statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// The files moved aside in the folder.
std::vector<fs::path> set_aside(const fs::path& folder) {
    std::vector<fs::path> out;
    for (const auto& f : fs::directory_iterator(folder))
        if (f.path().filename().string().starts_with("journal.sqlite.broken-")) out.push_back(f.path());
    return out;
}

struct damage_case {
    const char* name;
    std::function<void(journal_fixture&)> make;  // puts the file in place
    const char* says;                            // a part of the one message, or "" for none
    bool moved_aside;
    bool read_only;
};

void PrintTo(const damage_case& c, std::ostream* os) { *os << c.name; }

class damaged_file_test : public journal_fixture, public ::testing::WithParamInterface<damage_case> {};

TEST_P(damaged_file_test, the_app_starts_says_what_happened_and_keeps_the_file) {
    const damage_case& c = GetParam();
    c.make(*this);
    const std::string before = read_bytes(folder.file());

    auto j = open();
    const std::vector<std::string> said = j->take_messages();
    if (*c.says) {
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find(c.says), std::string::npos) << said[0];
    } else {
        EXPECT_TRUE(said.empty()) << said.front();
    }
    const std::vector<fs::path> aside = set_aside(folder.path);
    if (c.moved_aside) {
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(read_bytes(aside[0]), before);  // moved whole, not rewritten
        EXPECT_NE(said[0].find(aside[0].filename().string()), std::string::npos) << said[0];
    } else {
        EXPECT_TRUE(aside.empty());
    }
    EXPECT_EQ(j->read_only(), c.read_only);

    const journal::saving s = j->save(reading(0, {1, 2, 3}));
    if (c.read_only) {
        EXPECT_TRUE(s.committed.failed());
        EXPECT_TRUE(j->take_messages().empty());       // said once, when it opened
        EXPECT_EQ(read_bytes(folder.file()), before);  // never downgraded
    } else {
        EXPECT_FALSE(s.committed.failed()) << s.committed.error();
        j.reset();
        EXPECT_EQ(open()->find(s.id).wait()->cards.size(), 3u);
    }
}

std::string random_bytes(std::size_t n) {
    std::mt19937 gen(7);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen());
    return s;
}

void journal_of(journal_fixture& f, int readings) {
    auto j = f.open();
    for (int i = 0; i < readings; ++i) {
        entry e = reading(i, {i % 22, (i + 1) % 22});
        e.note = std::string(200, 'x');
        j->save(e);
    }
}

const damage_case cases[] = {
    {"random_bytes", [](journal_fixture& f) { write_bytes(f.folder.file(), random_bytes(8192)); }, "повреждён",
     true, false},
    {"text_file", [](journal_fixture& f) { write_bytes(f.folder.file(), "hello\n"); }, "повреждён", true, false},
    {"cut_short",
     [](journal_fixture& f) {
         journal_of(f, 300);
         fs::resize_file(f.folder.file(), fs::file_size(f.folder.file()) / 2);
     },
     "повреждён", true, false},
    {"cut_inside_the_header",
     [](journal_fixture& f) {
         journal_of(f, 3);
         fs::resize_file(f.folder.file(), 60);
     },
     "повреждён", true, false},
    {"another_programs_database",
     [](journal_fixture& f) {
         sql(f.folder.file(), "CREATE TABLE contacts (name TEXT); INSERT INTO contacts VALUES ('x')");
     },
     "чужой", true, false},
    {"a_newer_journal",
     [](journal_fixture& f) {
         journal_of(f, 2);
         sql(f.folder.file(), "PRAGMA user_version = 99");
     },
     "более новой", false, true},
    {"an_empty_file", [](journal_fixture& f) { write_bytes(f.folder.file(), ""); }, "", false, false},
    {"our_own_journal", [](journal_fixture& f) { journal_of(f, 2); }, "", false, false},
};

INSTANTIATE_TEST_SUITE_P(each, damaged_file_test, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(journal_fixture, a_newer_journal_still_shows_its_readings) {
    journal_of(*this, 3);
    sql(folder.file(), "PRAGMA user_version = 2");
    auto j = open();
    EXPECT_TRUE(j->read_only());
    EXPECT_EQ(j->newest({}).wait().entries.size(), 3u);
}

// The browser's host opens the file again before each write: a newer journal is still said once.
TEST_F(journal_fixture, a_newer_journal_opened_before_each_write_is_told_once) {
    journal_of(*this, 1);
    sql(folder.file(), "PRAGMA user_version = 2");
    options o;
    o.folder = folder.path.string();
    o.reopen_before_writes = true;
    journal j(o);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(j.save(reading(i, {1})).committed.failed());
    EXPECT_TRUE(j.set_note("x", "y").failed());
    const auto said = j.take_messages();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("более новой"), std::string::npos);
}

// Another writer left the file damaged between two writes of this one, which opens it again first: the
// damage is found there too, and the new reading goes into a fresh journal.
TEST_F(journal_fixture, a_file_damaged_between_writes_is_set_aside_at_the_next_write) {
    options o;
    o.folder = folder.path.string();
    o.reopen_before_writes = true;
    journal j(o);
    j.save(reading(0, {1}));
    write_bytes(folder.file(), random_bytes(4096));
    const journal::saving s = j.save(reading(1, {2}));
    EXPECT_FALSE(s.committed.failed()) << s.committed.error();
    const auto said = j.take_messages();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("повреждён"), std::string::npos) << said[0];
    EXPECT_EQ(set_aside(folder.path).size(), 1u);
    const auto all = j.everything().wait();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].id, s.id);
}

// A second damaged file later on gets a name of its own: nothing set aside is ever overwritten.
TEST_F(journal_fixture, files_set_aside_at_the_same_moment_keep_apart) {
    write_bytes(folder.file(), "first");
    open();
    write_bytes(folder.file(), "second");
    open();
    std::vector<std::string> contents;
    for (const fs::path& p : set_aside(folder.path)) contents.push_back(read_bytes(p));
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first", "second"}));
}

// The disk takes no more: the file may not grow (RLIMIT_FSIZE), as on a full disk.
TEST_F(journal_fixture, a_full_disk_loses_the_new_reading_only_and_says_why) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "node's file system knows no file size limit";
#endif
    std::string kept;
    {
        auto j = open();
        kept = j->save(reading(0, {4})).id;
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        ::getrlimit(RLIMIT_FSIZE, &old);
        rlimit tight = old;
        tight.rlim_cur = static_cast<rlim_t>(fs::file_size(folder.file()));
        ::setrlimit(RLIMIT_FSIZE, &tight);
        entry big = reading(1, {5});
        big.note = std::string(100000, 'y');
        const journal::saving s = j->save(big);
        ::setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_TRUE(s.committed.failed());
        const auto said = j->take_messages();
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find("Расклад не сохранён"), std::string::npos) << said[0];
        EXPECT_NE(said[0].find("File too large"), std::string::npos) << said[0];  // the system's words
        // The journal goes on once the disk has room.
        EXPECT_FALSE(j->save(reading(2, {6})).committed.failed());
    }
    auto j = open();
    const auto all = j->everything().wait();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].id, kept);
    EXPECT_EQ(all[1].cards, (std::vector<laid_card>{{6, false}}));
    EXPECT_TRUE(set_aside(folder.path).empty());
}

// A folder that cannot be made: nothing is kept, every save says so, and the app carries on.
TEST_F(journal_fixture, a_data_folder_that_cannot_be_made_leaves_a_message_and_no_crash) {
    write_bytes(folder.path / "file", "x");
    options o;
    o.folder = (folder.path / "file" / "data").string();
    journal j(o);
    const auto said = j.take_messages();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("Not a directory"), std::string::npos) << said[0];
    EXPECT_TRUE(j.save(reading(0, {1})).committed.failed());
    EXPECT_TRUE(j.newest({}).wait().entries.empty());
}

}  // namespace
