// The schema's version and its steps: a journal of an older version is taken forward step by step, its
// readings kept; a step that fails leaves the journal as it was; a version past the app's is only read.
#include "journal/store.hpp"
#include "journal_fixture.hpp"

#include <sqlite3.h>

using namespace journal_test;

namespace {

int user_version(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    int v = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        v = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    sqlite3_close(db);
    return v;
}

TEST_F(journal_fixture, a_new_journal_carries_the_current_version) {
    open()->save(reading(0, {1}));
    EXPECT_EQ(user_version(folder.file()), schema_version);
    EXPECT_EQ(migrations().back().to, schema_version);
}

TEST_F(journal_fixture, each_step_runs_once_in_order_and_a_failing_step_changes_nothing) {
    const std::string dir = folder.path.string();
    std::vector<std::string> said;
    entry e = reading(0, {3, 4, 5});
    e.id = new_id();
    {
        store s(dir, said);
        EXPECT_EQ(s.insert(e), "");
    }
    std::vector<migration> steps = migrations();
    steps.push_back({2, "ALTER TABLE entries ADD COLUMN mood TEXT NOT NULL DEFAULT 'calm'"});
    {
        store s(dir, said, steps);
        EXPECT_TRUE(s.unusable().empty()) << s.unusable();
        std::optional<entry> found;
        EXPECT_EQ(s.find(e.id, found), "");
        EXPECT_EQ(found, std::optional<entry>(e));
    }
    EXPECT_EQ(user_version(folder.file()), 2);
    {
        store s(dir, said, steps);  // nothing left to run: the column is not added twice
        EXPECT_TRUE(s.unusable().empty()) << s.unusable();
    }
    steps.push_back({3, "CREATE TABLE notes_moved (x); CREATE TABLE entries (x)"});  // fails half-way
    {
        store s(dir, said, steps);
        EXPECT_NE(s.unusable().find("already exists"), std::string::npos) << s.unusable();
    }
    EXPECT_EQ(user_version(folder.file()), 2);
    EXPECT_TRUE(said.size() == 1 && said[0].find("already exists") != std::string::npos);
    said.clear();
    {
        store s(dir, said, steps);  // the half-run step left nothing behind: it fails the same way again
        EXPECT_NE(s.unusable().find("entries already exists"), std::string::npos) << s.unusable();
    }
    // The app of version 1 meets this version 2 journal: it reads it and writes nothing.
    said.clear();
    auto j = open();
    EXPECT_TRUE(j->read_only());
    EXPECT_EQ(j->find(e.id).wait(), std::optional<entry>(e));
    EXPECT_EQ(user_version(folder.file()), 2);
}

}  // namespace
