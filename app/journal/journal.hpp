#pragma once
// The journal: every finished reading (and today's card), its note, and the app's settings, in one
// SQLite file, journal.sqlite in the data folder, or in memory when there is no folder.
//
// Threads. Every SQLite call runs on one thread: a thread of the journal's own (options::own_thread, in a
// window, so that a commit's fsyncs never hold up a frame), or the caller's, before the call returns
// (headless runs, for repeatable scripts, and the browser). Calls run in the order they are made.
// Answers come back as pending<T> (pending.hpp): poll ready() each frame; in line they are ready at once,
// unless the host holds writes back (options::write_gate).
//
// Faults. Nothing here throws for a bad file or a full disk. A damaged or foreign file is moved aside to
// journal.sqlite.broken-<time> and a fresh journal starts; a journal of a newer version opens read-only;
// a write that fails is rolled back whole. Each of these leaves a message for the user (take_messages),
// in Russian, with the system's own words for the cause.
#include "journal/pending.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarot::journal {

inline constexpr std::string_view kind_reading = "reading";
inline constexpr std::string_view kind_day_card = "day_card";
inline constexpr std::string_view file_name = "journal.sqlite";

struct laid_card {
    int card = 0;           // 0..21
    bool reversed = false;  // laid upside down (always false until reversed cards come)
    bool operator==(const laid_card&) const = default;
};

struct entry {
    std::string id;                  // 32 lower-case hex digits, random; save gives one when empty
    std::string kind{kind_reading};  // kind_reading or kind_day_card
    std::int64_t utc_ms = 0;         // when it was laid: ms since 1970-01-01T00:00Z
    int offset_min = 0;              // the local offset from UTC then, in minutes (Moscow: 180)
    std::string spread_id;           // the spread table's id ("p n b"); empty for today's card
    std::string title;               // the spread's title as plain text
    std::string title_markup;        // the same as the screens draw it
    std::vector<laid_card> cards;    // position by position
    std::string note;                // the user's text, never markup (see ts_plain)
    bool operator==(const entry&) const = default;
};

// Where a page of the journal starts: the default is the newest entry, and each page gives the start of
// the next. Keyed on the time and the id, so a page costs the same however deep it lies.
struct page_start {
    std::int64_t utc_ms = INT64_MAX;
    std::string id;
};

struct page {
    std::vector<entry> entries;  // newest first
    bool more = false;           // older entries follow, from next
    page_start next;
};

struct page_query {
    page_start from;
    int size = 20;
    std::string kind;  // only entries of this kind; empty: every kind
};

struct card_count {
    int card = 0;
    int count = 0;
    bool operator==(const card_count&) const = default;
};

struct card_stats {
    std::vector<card_count> cards;  // all 22, most often first, then by card number
    int entries = 0;                // how many entries were counted
    int day_cards = 0;              // of those, the day's cards
};

struct merge_result {
    int added = 0;  // entries that were new
    int known = 0;  // entries already held (by id), left as they are; also a day's card for a day that has one
};

// A write's answer: ready once committed, or failed, with nothing of it kept.
struct done {};

struct options {
    std::string folder;       // the data folder; empty: in memory
    bool own_thread = false;  // SQLite on a thread of the journal's own; else in line
    // After each committed write, on the SQLite thread: the platform's persist call.
    std::function<void()> committed;
    // In line only: decides when writes run. Called with a function that runs the writes waiting (and
    // the calls queued behind them); the host calls it once, now or later on the same thread, for
    // instance once it holds the lock that makes it the only writer. None: writes run at once.
    std::function<void(std::function<void()>)> write_gate;
    // Close and open the file again before each write, for a host whose file can change under it (the
    // browser's tabs share one).
    bool reopen_before_writes = false;
};

class journal {
public:
    // Opens the file, or makes it (0600), or moves a bad one aside; see take_messages for what happened.
    explicit journal(options o);
    // Runs every call still queued, then closes.
    ~journal();
    journal(const journal&) = delete;
    journal& operator=(const journal&) = delete;

    // --- writes: each one transaction
    struct saving {
        std::string id;  // the entry's id, known at once
        pending<done> committed;
    };
    // Keeps a whole entry; it is given a fresh id when its id is empty.
    saving save(entry e);
    pending<done> set_note(std::string id, std::string note);  // an unknown id changes nothing
    pending<done> remove(std::string id);
    pending<done> set_setting(std::string key, std::string value);
    // Adds the entries whose ids are not held yet, all in one transaction: a failure keeps none of them. A
    // day has one card: a day's card for a local date that has one already is left out.
    pending<merge_result> merge(std::vector<entry> entries);

    // --- reads
    pending<page> newest(page_query q = {});
    pending<std::optional<entry>> find(std::string id);
    pending<card_stats> card_counts(bool with_day_cards);
    pending<std::optional<std::string>> setting(std::string key);
    pending<std::vector<entry>> everything();  // oldest first, for export

    // Blocks until every call made so far has run: for tools, tests and shutdown, never a frame.
    void wait_idle();

    // True once the journal is known to be read-only (a newer version's file): writes then fail, and the
    // first says why.
    bool read_only() const;
    // Whether the open found the file as it should be (false in memory, and once it has been moved aside
    // or could not be opened); for tools and tests.
    bool on_disk() const;
    // What the user should be told, oldest first; each message is given once. Any thread.
    std::vector<std::string> take_messages();

    struct impl;

private:
    std::unique_ptr<impl> m_;
};

// A fresh random id: 32 lower-case hex digits.
std::string new_id();

}  // namespace tarot::journal
