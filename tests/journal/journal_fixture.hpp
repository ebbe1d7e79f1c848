#pragma once
// A journal in a temporary data folder of its own, removed afterwards, and entries to put in it.
#include "journal/journal.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace journal_test {

namespace fs = std::filesystem;
using namespace tarot::journal;

}  // namespace journal_test

namespace tarot::journal {
// Entries as failing checks show them.
inline void PrintTo(const entry& e, std::ostream* os) {
    *os << "{" << e.id << " " << e.kind << " " << e.utc_ms << "/" << e.offset_min << " " << e.spread_id << " \""
        << e.title << "\" [";
    for (const laid_card& c : e.cards) *os << c.card << (c.reversed ? "r " : " ");
    *os << "] \"" << e.note << "\"}";
}
}  // namespace tarot::journal

namespace journal_test {

struct temp_folder {
    fs::path path;
    temp_folder() {
        std::string t = (fs::temp_directory_path() / "journal-test-XXXXXX").string();
        if (!::mkdtemp(t.data())) throw std::runtime_error("mkdtemp failed");
        path = t;
    }
    ~temp_folder() {
        std::error_code ec;
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path, ec);
    }
    temp_folder(const temp_folder&) = delete;
    temp_folder& operator=(const temp_folder&) = delete;
    std::string file() const { return (path / "journal.sqlite").string(); }
};

// A reading of the spread `spread` at minute `minute` of 2027-01-05 in Moscow, its cards as given.
inline entry reading(int minute, std::vector<int> cards, std::string spread = "p n b") {
    entry e;
    e.utc_ms = 1799128800000LL + minute * 60000LL;  // 2027-01-05T06:00Z
    e.offset_min = 180;
    e.spread_id = std::move(spread);
    e.title = "ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ";
    e.title_markup = "<<tag#3|4238029|>>ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ";
    for (int c : cards) e.cards.push_back({c, false});
    return e;
}

struct journal_fixture : ::testing::Test {
    temp_folder folder;

    std::unique_ptr<journal> open(bool own_thread = false) {
        options o;
        o.folder = folder.path.string();
        o.own_thread = own_thread;
        return std::make_unique<journal>(std::move(o));
    }
    // The ids of the pages of j from the newest, a page of `size` at a time.
    static std::vector<std::vector<std::string>> pages(journal& j, int size, std::string kind = "") {
        std::vector<std::vector<std::string>> out;
        page_query q;
        q.size = size;
        q.kind = std::move(kind);
        for (;;) {
            const page p = j.newest(q).wait();
            out.emplace_back();
            for (const entry& e : p.entries) out.back().push_back(e.id);
            if (!p.more) break;
            q.from = p.next;
        }
        return out;
    }
};

}  // namespace journal_test
