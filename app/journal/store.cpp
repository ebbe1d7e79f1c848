// The journal on SQLite.
//
//   opening ........ the file made 0600, checked, moved aside when it is not a journal of ours
//   migrations ..... the steps of schema.cpp, each in a transaction of its own
//   writes ......... one transaction each, rolled back whole on any failure
//   reads .......... pages keyed on (time, id), statistics, settings
#include "journal/store.hpp"

#include "platform/clock.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unordered_map>

namespace tarot::journal {
namespace fs = std::filesystem;

namespace {

// A prepared statement in use: reset and unbound when it goes out of scope, so each use starts clean.
class query {
public:
    explicit query(sqlite3_stmt* s) : s_(s) {}
    ~query() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    query(const query&) = delete;
    query& operator=(const query&) = delete;

    query& bind(int i, std::int64_t v) {
        sqlite3_bind_int64(s_, i, v);
        return *this;
    }
    query& bind(int i, std::string_view v) {
        sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    int step() { return sqlite3_step(s_); }
    std::int64_t integer(int col) const { return sqlite3_column_int64(s_, col); }
    std::string text(int col) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, col));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s_, col))) : std::string();
    }

private:
    sqlite3_stmt* s_;
};

// One read transaction around a read of several statements: one lock and one look at the file for all of
// them, where each would otherwise take its own (in the browser every one goes through the page's file
// system: an export of 10,000 readings took over a second), and one state of the journal throughout.
class read_snapshot {
public:
    explicit read_snapshot(sqlite3* db) : db_(db) {
        began_ = sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~read_snapshot() {
        if (began_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }
    read_snapshot(const read_snapshot&) = delete;
    read_snapshot& operator=(const read_snapshot&) = delete;

private:
    sqlite3* db_;
    bool began_ = false;
};

constexpr const char* entry_columns = "n, id, kind, utc_ms, offset_min, spread_id, title, title_markup, note";

entry entry_from(const query& q) {
    entry e;
    e.id = q.text(1);
    e.kind = q.text(2);
    e.utc_ms = q.integer(3);
    e.offset_min = static_cast<int>(q.integer(4));
    e.spread_id = q.text(5);
    e.title = q.text(6);
    e.title_markup = q.text(7);
    e.note = q.text(8);
    return e;
}

// The moment, local, as a file name can hold it: 20270105-093000.
std::string file_stamp() {
    const std::string iso = platform::iso_local_time(platform::now());  // 2027-01-05T09:30:00+03:00
    std::string out;
    for (std::size_t i = 0; i < 19; ++i)
        if (iso[i] != '-' && iso[i] != ':') out += iso[i] == 'T' ? '-' : iso[i];
    return out;
}

// Makes an empty file that only its owner may read and write; SQLite gives its journal files the same
// permissions. The system's reason when it cannot, or empty.
std::string create_private(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno == EEXIST ? std::string() : std::strerror(errno);
    ::close(fd);
    return {};
}

// What a file at the journal's path turned out to be.
enum class verdict { ours, fresh, newer, damaged, foreign, failed };

}  // namespace

// ---------------------------------------------------------------- statements

struct store::statements {
    sqlite3* db;
    std::unordered_map<const char*, sqlite3_stmt*> kept;
    explicit statements(sqlite3* d) : db(d) {}
    ~statements() {
        for (auto& [sql, s] : kept) sqlite3_finalize(s);
    }
    // The statement of this SQL text, prepared on its first use; nullptr when it cannot be.
    sqlite3_stmt* get(const char* sql) {
        if (auto it = kept.find(sql); it != kept.end()) return it->second;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) return nullptr;
        kept.emplace(sql, s);
        return s;
    }
};

std::string store::error_text() const {
    // errno first: SQLite's own calls may change it. SQLite keeps the system's code only for some of its
    // failures; for a failed write (a full disk, a file size limit) errno still holds it.
    const int last_errno = errno;
    if (!db_) return "out of memory";
    std::string text = sqlite3_errmsg(db_);
    int system = sqlite3_system_errno(db_);
    const int primary = sqlite3_extended_errcode(db_) & 0xff;
    if (system == 0 && (primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_CANTOPEN))
        system = last_errno;
    if (system != 0) text += std::string(" (") + std::strerror(system) + ")";
    return text;
}

// ---------------------------------------------------------------- opening

namespace {

// Looks at the file through db, which is open on it for reading and writing: every page, or only its
// header and schema.
verdict inspect(sqlite3* db, int newest_version, bool every_page, std::string& reason) {
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* s = nullptr;
    int rc =
        sqlite3_prepare_v2(db, every_page ? "PRAGMA quick_check(1)" : "PRAGMA schema_version", -1, &s, nullptr);
    std::string check = "ok";
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            if (every_page) check = t ? t : "";
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(s);
    reason = sqlite3_errmsg(db);
    const int primary = rc & 0xff;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) return verdict::damaged;
    if (rc != SQLITE_OK && rc != SQLITE_DONE) return verdict::failed;  // busy, unreadable: not the file's fault
    if (check != "ok") {
        reason = check;
        return verdict::damaged;
    }
    const auto number = [&](const char* sql) {
        sqlite3_stmt* q = nullptr;
        long long v = -1;
        if (sqlite3_prepare_v2(db, sql, -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
            v = sqlite3_column_int64(q, 0);
        sqlite3_finalize(q);
        return v;
    };
    const long long app = number("PRAGMA application_id");
    const long long version = number("PRAGMA user_version");
    const long long objects = number("SELECT count(*) FROM sqlite_schema");
    if (app < 0 || version < 0 || objects < 0) {
        reason = sqlite3_errmsg(db);
        return verdict::failed;
    }
    if (app == application_id) return version > newest_version ? verdict::newer : verdict::ours;
    if (app == 0 && objects == 0 && version == 0) return verdict::fresh;
    return verdict::foreign;
}

// Moves the file, and any journal files SQLite left beside it, to PATH.broken-<time>: the pair keeps its
// names' relation, so the moved file can still be opened with its own journal. The new path, or empty
// with the reason in `why`.
std::string move_aside(const std::string& path, std::string& why) {
    const std::string base = path + ".broken-" + file_stamp();
    std::string aside = base;
    std::error_code ec;
    for (int k = 2; fs::exists(aside, ec) || fs::exists(aside + "-journal", ec); ++k)
        aside = base + "-" + std::to_string(k);
    if (::rename(path.c_str(), aside.c_str()) != 0) {
        why = std::strerror(errno);
        return {};
    }
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        if (fs::exists(path + suffix, ec)) ::rename((path + suffix).c_str(), (aside + suffix).c_str());
    return aside;
}

}  // namespace

// On failure db_ stays, for the error text; the destructor closes it.
bool store::open_file(const std::string& path, bool writable) {
    const int flags = writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    return sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) == SQLITE_OK;
}

void store::open_memory() {
    sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
}

store::store(const std::string& folder, std::vector<std::string>& messages, const std::vector<migration>& steps,
             bool check_every_page) {
    const int newest = steps.empty() ? 0 : steps.back().to;
    if (folder.empty()) {
        open_memory();
        if (std::string why = prepare_and_migrate(steps); !why.empty()) unusable_ = why;
        return;
    }
    const std::string path = (fs::path(folder) / file_name).string();
    const auto cannot_open = [&](const std::string& why) {
        unusable_ = why;
        messages.push_back("Дневник не открылся: " + why + ". Расклады не будут сохраняться.");
    };
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        cannot_open("папка " + folder + ": " + ec.message());
        return;
    }
    if (std::string why = create_private(path); !why.empty()) {
        cannot_open(path + ": " + why);
        return;
    }

    std::string reason;
    verdict v = verdict::failed;
    if (open_file(path, true))
        v = inspect(db_, newest, check_every_page, reason);
    else
        reason = error_text();
    if (v == verdict::damaged || v == verdict::foreign) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        std::string why;
        const std::string aside = move_aside(path, why);
        if (aside.empty()) {
            cannot_open(path + " не удалось отложить: " + why);
            return;
        }
        const std::string shown = fs::path(aside).filename().string();
        messages.push_back(
            v == verdict::damaged
                ? "Файл дневника повреждён (" + reason + "). Он отложен как " + shown + ", и начат новый дневник."
                : "На месте дневника лежал чужой файл. Он отложен как " + shown + ", и начат новый дневник.");
        if (std::string e = create_private(path); !e.empty()) {
            cannot_open(path + ": " + e);
            return;
        }
        v = open_file(path, true) ? verdict::fresh : verdict::failed;
        reason = error_text();
    }
    if (v == verdict::newer) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        if (!open_file(path, false)) {
            cannot_open(error_text());
            return;
        }
        read_only_ = true;
        on_disk_ = true;
        st_ = std::make_unique<statements>(db_);
        messages.push_back(
            "Дневник записан более новой версией приложения. Он открыт только для чтения: новые расклады, "
            "заметки и настройки не сохраняются.");
        return;
    }
    if (v == verdict::failed) {
        cannot_open(reason);
        return;
    }
    if (std::string why = prepare_and_migrate(steps); !why.empty()) {
        cannot_open(why);
        return;
    }
    on_disk_ = true;
}

store::~store() {
    st_.reset();
    if (db_) sqlite3_close_v2(db_);
}

// ---------------------------------------------------------------- migrations

std::string store::prepare_and_migrate(const std::vector<migration>& steps) {
    if (!db_) return "out of memory";
    sqlite3_busy_timeout(db_, 5000);
    // No WAL: the browser's file system cannot hold one, and one way of writing is one way to test.
    if (sqlite3_exec(db_, "PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        return error_text();
    const auto version = [&] {
        sqlite3_stmt* s = nullptr;
        long long v = 0;
        if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            v = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        return v;
    };
    for (const migration& m : steps) {
        if (m.to <= version()) continue;
        // The version is read again inside the step's transaction: another instance of the app that opened
        // the same new file at the same moment may have taken the step meanwhile.
        std::string why;
        if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return error_text();
        if (m.to > version()) {
            const std::string sql = std::string(m.sql) + "; PRAGMA user_version = " + std::to_string(m.to) +
                                    "; PRAGMA application_id = " + std::to_string(application_id);
            if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) why = error_text();
        }
        if (why.empty() && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) why = error_text();
        if (!why.empty()) {
            if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return why;
        }
    }
    st_ = std::make_unique<statements>(db_);
    return {};
}

// ---------------------------------------------------------------- writes

std::string store::write(const std::function<std::string()>& body) {
    if (!unusable_.empty()) return unusable_;
    if (read_only_) return "дневник открыт только для чтения";
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return error_text();
    std::string why = body();
    if (why.empty() && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) why = error_text();
    if (!why.empty() && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return why;
}

namespace {
// Runs a statement that returns no rows; the reason it failed, or empty.
template <class Bind>
std::string run(sqlite3* db, sqlite3_stmt* s, Bind&& bind) {
    if (!s) return sqlite3_errmsg(db);
    query q(s);
    bind(q);
    const int rc = q.step();
    return rc == SQLITE_DONE ? std::string() : std::string(sqlite3_errmsg(db));
}
}  // namespace

std::string store::day_card_held(const entry& e, bool& held) {
    // Two moments of one local date lie at most 50 hours apart (offsets run from -12 to +14 hours), so the
    // time index narrows the search to a few entries.
    sqlite3_stmt* s = st_->get(
        "SELECT 1 FROM entries WHERE kind = 'day_card' AND utc_ms BETWEEN ?1 - 180000000 AND ?1 + 180000000"
        " AND date((utc_ms + offset_min * 60000) / 1000, 'unixepoch') = date((?1 + ?2 * 60000) / 1000, "
        "'unixepoch')"
        " LIMIT 1");
    if (!s) return error_text();
    query q(s);
    q.bind(1, e.utc_ms).bind(2, e.offset_min);
    const int rc = q.step();
    held = rc == SQLITE_ROW;
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? std::string() : error_text();
}

std::string store::insert(const entry& e) {
    merge_result ignored;
    return merge({e}, ignored);
}

std::string store::merge(const std::vector<entry>& entries, merge_result& out) {
    out = {};
    return write([&]() -> std::string {
        for (const entry& e : entries) {
            if (e.kind == kind_day_card) {
                bool held = false;
                if (std::string why = day_card_held(e, held); !why.empty()) return why;
                if (held) {
                    ++out.known;
                    continue;
                }
            }
            std::string why =
                run(db_,
                    st_->get("INSERT OR IGNORE INTO entries (id, kind, utc_ms, offset_min, spread_id, "
                             "title, title_markup, note) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                    [&](query& q) {
                        q.bind(1, e.id).bind(2, e.kind).bind(3, e.utc_ms).bind(4, e.offset_min);
                        q.bind(5, e.spread_id).bind(6, e.title).bind(7, e.title_markup).bind(8, e.note);
                    });
            if (!why.empty()) return error_text();
            if (sqlite3_changes(db_) == 0) {
                ++out.known;
                continue;
            }
            ++out.added;
            const std::int64_t n = sqlite3_last_insert_rowid(db_);
            for (std::size_t k = 0; k < e.cards.size(); ++k) {
                why = run(db_, st_->get("INSERT INTO cards (entry, position, card, reversed) VALUES (?, ?, ?, ?)"),
                          [&](query& q) {
                              q.bind(1, n).bind(2, static_cast<std::int64_t>(k));
                              q.bind(3, e.cards[k].card).bind(4, e.cards[k].reversed ? 1 : 0);
                          });
                if (!why.empty()) return error_text();
            }
        }
        return {};
    });
}

std::string store::set_note(const std::string& id, const std::string& note) {
    return write([&] {
        return run(db_, st_->get("UPDATE entries SET note = ? WHERE id = ?"),
                   [&](query& q) { q.bind(1, note).bind(2, id); });
    });
}

std::string store::remove(const std::string& id) {
    return write(
        [&] { return run(db_, st_->get("DELETE FROM entries WHERE id = ?"), [&](query& q) { q.bind(1, id); }); });
}

std::string store::set_setting(const std::string& key, const std::string& value) {
    return write([&] {
        return run(db_,
                   st_->get("INSERT INTO settings (key, value) VALUES (?, ?) "
                            "ON CONFLICT (key) DO UPDATE SET value = excluded.value"),
                   [&](query& q) { q.bind(1, key).bind(2, value); });
    });
}

// ---------------------------------------------------------------- reads

std::string store::read_cards(entry& e, long long n) {
    sqlite3_stmt* s = st_->get("SELECT card, reversed FROM cards WHERE entry = ? ORDER BY position");
    if (!s) return error_text();
    query q(s);
    q.bind(1, static_cast<std::int64_t>(n));
    int rc;
    while ((rc = q.step()) == SQLITE_ROW) e.cards.push_back({static_cast<int>(q.integer(0)), q.integer(1) != 0});
    return rc == SQLITE_DONE ? std::string() : error_text();
}

std::string store::newest(const page_query& pq, page& out) {
    out = {};
    if (!unusable_.empty()) return unusable_;
    static const std::string sql = std::string("SELECT ") + entry_columns +
                                   " FROM entries WHERE (utc_ms, id) < (?, ?) AND (?3 = '' OR kind = ?3)"
                                   " ORDER BY utc_ms DESC, id DESC LIMIT ?4";
    sqlite3_stmt* s = st_->get(sql.c_str());
    if (!s) return error_text();
    const read_snapshot snapshot(db_);
    std::vector<std::pair<entry, long long>> rows;
    {
        query q(s);
        q.bind(1, pq.from.utc_ms).bind(2, pq.from.id).bind(3, pq.kind).bind(4, std::int64_t{pq.size} + 1);
        int rc;
        while ((rc = q.step()) == SQLITE_ROW) rows.emplace_back(entry_from(q), q.integer(0));
        if (rc != SQLITE_DONE) return error_text();
    }
    if (pq.size >= 0 && rows.size() > static_cast<std::size_t>(pq.size)) {
        rows.resize(static_cast<std::size_t>(pq.size));
        out.more = true;
    }
    for (auto& [e, n] : rows) {
        if (std::string why = read_cards(e, n); !why.empty()) return why;
        out.entries.push_back(std::move(e));
    }
    if (!out.entries.empty()) out.next = {out.entries.back().utc_ms, out.entries.back().id};
    return {};
}

std::string store::find(const std::string& id, std::optional<entry>& out) {
    out.reset();
    if (!unusable_.empty()) return unusable_;
    static const std::string sql = std::string("SELECT ") + entry_columns + " FROM entries WHERE id = ?";
    sqlite3_stmt* s = st_->get(sql.c_str());
    if (!s) return error_text();
    long long n = 0;
    {
        query q(s);
        q.bind(1, id);
        const int rc = q.step();
        if (rc == SQLITE_DONE) return {};
        if (rc != SQLITE_ROW) return error_text();
        out = entry_from(q);
        n = q.integer(0);
    }
    return read_cards(*out, n);
}

std::string store::card_counts(bool with_day_cards, card_stats& out) {
    out = {};
    for (int c = 0; c < 22; ++c) out.cards.push_back({c, 0});
    if (!unusable_.empty()) return unusable_;
    const read_snapshot snapshot(db_);
    // Every card counted straight from its table, then today's cards taken off when they are left out:
    // they are one a day at most, so that join stays small however long the journal grows.
    const auto add = [&](const char* sql, int sign) -> std::string {
        sqlite3_stmt* s = st_->get(sql);
        if (!s) return error_text();
        query q(s);
        int rc;
        while ((rc = q.step()) == SQLITE_ROW)
            if (const auto card = q.integer(0); card >= 0 && card < 22)
                out.cards[static_cast<std::size_t>(card)].count += sign * static_cast<int>(q.integer(1));
        return rc == SQLITE_DONE ? std::string() : error_text();
    };
    if (std::string why = add("SELECT card, count(*) FROM cards GROUP BY card", 1); !why.empty()) return why;
    if (!with_day_cards)
        if (std::string why = add("SELECT c.card, count(*) FROM entries e JOIN cards c ON c.entry = e.n"
                                  " WHERE e.kind = 'day_card' GROUP BY c.card",
                                  -1);
            !why.empty())
            return why;
    {
        sqlite3_stmt* s = st_->get("SELECT count(*), count(*) FILTER (WHERE kind = 'day_card') FROM entries");
        if (!s) return error_text();
        query q(s);
        if (q.step() != SQLITE_ROW) return error_text();
        out.day_cards = with_day_cards ? static_cast<int>(q.integer(1)) : 0;
        out.entries = static_cast<int>(q.integer(0) - (with_day_cards ? 0 : q.integer(1)));
    }
    std::stable_sort(out.cards.begin(), out.cards.end(),
                     [](const card_count& a, const card_count& b) { return a.count > b.count; });
    return {};
}

std::string store::setting(const std::string& key, std::optional<std::string>& out) {
    out.reset();
    if (!unusable_.empty()) return unusable_;
    sqlite3_stmt* s = st_->get("SELECT value FROM settings WHERE key = ?");
    if (!s) return error_text();
    query q(s);
    q.bind(1, key);
    const int rc = q.step();
    if (rc == SQLITE_ROW) out = q.text(0);
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? std::string() : error_text();
}

std::string store::everything(std::vector<entry>& out) {
    out.clear();
    if (!unusable_.empty()) return unusable_;
    static const std::string sql = std::string("SELECT ") + entry_columns + " FROM entries ORDER BY utc_ms, id";
    sqlite3_stmt* s = st_->get(sql.c_str());
    if (!s) return error_text();
    const read_snapshot snapshot(db_);
    std::vector<long long> keys;
    {
        query q(s);
        int rc;
        while ((rc = q.step()) == SQLITE_ROW) {
            out.push_back(entry_from(q));
            keys.push_back(q.integer(0));
        }
        if (rc != SQLITE_DONE) return error_text();
    }
    for (std::size_t i = 0; i < out.size(); ++i)
        if (std::string why = read_cards(out[i], keys[i]); !why.empty()) return why;
    return {};
}

}  // namespace tarot::journal
