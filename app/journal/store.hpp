#pragma once
// The SQLite side of the journal: opening the file (or moving a bad one aside), the schema and its
// migrations, and each query. Used from one thread only (journal.cpp sees to it).
#include "journal/journal.hpp"

#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace tarot::journal {

// The schema's version, in PRAGMA user_version, and what marks the file as ours, in PRAGMA application_id.
inline constexpr int schema_version = 1;
inline constexpr int application_id = 0x54524f54;  // "TROT"

// One step of the schema: the SQL that takes a journal from the version before to `to`.
struct migration {
    int to;
    const char* sql;
};
const std::vector<migration>& migrations();

class store {
public:
    // Opens the journal in folder (in memory when empty). Problems are appended to messages; a store that
    // could not open at all answers every call with `unusable`. The first open of a run checks every page
    // of the file (a few ms for 10,000 readings); opening again before a write checks its header only.
    store(const std::string& folder, std::vector<std::string>& messages,
          const std::vector<migration>& steps = migrations(), bool check_every_page = true);
    ~store();
    store(const store&) = delete;
    store& operator=(const store&) = delete;

    bool read_only() const { return read_only_; }
    bool on_disk() const { return on_disk_; }
    const std::string& unusable() const { return unusable_; }  // why nothing can be kept, or empty

    // Each gives the reason it failed, in the system's words, or empty.
    std::string insert(const entry& e);
    std::string set_note(const std::string& id, const std::string& note);
    std::string remove(const std::string& id);
    std::string set_setting(const std::string& key, const std::string& value);
    std::string merge(const std::vector<entry>& entries, merge_result& out);

    std::string newest(const page_query& q, page& out);
    std::string find(const std::string& id, std::optional<entry>& out);
    std::string card_counts(bool with_day_cards, card_stats& out);
    std::string setting(const std::string& key, std::optional<std::string>& out);
    std::string everything(std::vector<entry>& out);

private:
    struct statements;
    bool open_file(const std::string& path, bool writable);
    void open_memory();
    std::string prepare_and_migrate(const std::vector<migration>& steps);
    std::string error_text() const;
    std::string write(const std::function<std::string()>& body);
    std::string read_cards(entry& e, long long n);
    // Whether a day's card is held for the local date of e.
    std::string day_card_held(const entry& e, bool& held);

    sqlite3* db_ = nullptr;
    std::unique_ptr<statements> st_;
    bool read_only_ = false;
    bool on_disk_ = false;
    std::string unusable_;
};

}  // namespace tarot::journal
