// The journal's calls, queued in order and run on the one thread that owns the SQLite connection.
//
// In line, a call runs before it returns, unless writes are held back by the host's write gate: then the
// queue waits from the first write on, so that a read never overtakes a write made before it.
#include "journal/journal.hpp"

#include "journal/store.hpp"
#include "platform/stop_signal.hpp"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <random>
#include <set>
#include <thread>

namespace tarot::journal {

struct journal::impl {
    struct job {
        bool writes = false;
        std::function<void(store&)> run;
    };

    options opts;
    std::unique_ptr<store> db;  // touched only by the SQLite thread

    std::mutex m;
    std::condition_variable wake, idle;
    std::deque<job> jobs;
    bool running = false;  // a job is being run
    bool held = false;     // in line: the queue waits for the host's write gate
    bool stopping = false;
    std::thread worker;

    mutable std::mutex said_m;
    std::vector<std::string> said;
    std::set<std::string> told_on_opening;  // the SQLite thread's
    std::atomic<bool> read_only{false}, on_disk{false};

    void tell(std::string text) {
        std::lock_guard lock(said_m);
        said.push_back(std::move(text));
    }

    void open(bool first = true) {
        std::vector<std::string> messages;
        db = std::make_unique<store>(opts.folder, messages, migrations(), first);
        read_only = db->read_only();
        on_disk = db->on_disk();
        // Opened again before writes, a journal still read-only or still unopenable is not told twice.
        for (auto& t : messages)
            if (told_on_opening.insert(t).second) tell(std::move(t));
    }

    void reopen_for_writes() {
        if (!opts.reopen_before_writes || opts.folder.empty()) return;
        db.reset();
        open(false);
    }

    void run_one(job& j) {
        if (j.writes) reopen_for_writes();
        j.run(*db);
    }

    // In line: runs the queue until it is empty or a write must wait for the gate.
    void pump() {
        for (;;) {
            job j;
            {
                std::lock_guard lock(m);
                if (running || held || jobs.empty()) return;
                if (jobs.front().writes && opts.write_gate) {
                    held = true;
                    break;
                }
                j = std::move(jobs.front());
                jobs.pop_front();
                running = true;
            }
            run_one(j);
            finish_job();
        }
        opts.write_gate([this] { through_gate(); });
    }

    // The host's gate is open: the writes at the front of the queue run, then whatever follows them.
    void through_gate() {
        {
            std::lock_guard lock(m);
            if (!held) return;  // called twice
            running = true;
        }
        reopen_for_writes();  // once for the writes let through together
        for (;;) {
            job j;
            {
                std::lock_guard lock(m);
                if (jobs.empty() || !jobs.front().writes) {
                    held = false;
                    break;
                }
                j = std::move(jobs.front());
                jobs.pop_front();
            }
            j.run(*db);
        }
        finish_job();
        pump();
    }

    void finish_job() {
        std::lock_guard lock(m);
        running = false;
        if (jobs.empty() && !held) idle.notify_all();
    }

    void work() {
        open();
        for (;;) {
            job j;
            {
                std::unique_lock lock(m);
                wake.wait(lock, [&] { return stopping || !jobs.empty(); });
                if (jobs.empty()) break;  // stopping, with nothing left
                j = std::move(jobs.front());
                jobs.pop_front();
                running = true;
            }
            run_one(j);
            finish_job();
        }
        db.reset();
    }

    void submit(bool writes, std::function<void(store&)> run) {
        {
            std::lock_guard lock(m);
            jobs.push_back({writes, std::move(run)});
        }
        if (opts.own_thread)
            wake.notify_one();
        else
            pump();
    }

    // A write, its answer, and the message the user gets when it fails.
    template <class T, class F>
    pending<T> write(std::string what, F body) {
        pending<T> answer;
        submit(true, [this, answer, what = std::move(what), body = std::move(body)](store& s) mutable {
            T value{};
            const std::string why = body(s, value);
            if (why.empty()) {
                answer.resolve(std::move(value));
                if (opts.committed) opts.committed();
                return;
            }
            // A read-only journal said so when it opened; a journal that could not open, likewise.
            if (!s.read_only() && s.unusable().empty()) tell(what + ": " + why + ". Сохранённое прежде цело.");
            answer.reject(why);
        });
        return answer;
    }

    template <class T, class F>
    pending<T> read(F body) {
        pending<T> answer;
        submit(false, [answer, body = std::move(body)](store& s) mutable {
            T value{};
            const std::string why = body(s, value);
            if (why.empty())
                answer.resolve(std::move(value));
            else
                answer.reject(why);
        });
        return answer;
    }
};

journal::journal(options o) : m_(std::make_unique<impl>()) {
    m_->opts = std::move(o);
    if (m_->opts.own_thread) {
        const platform::stop_signals_blocked main_thread_only;  // a stop signal must reach the main thread
        m_->worker = std::thread([this] { m_->work(); });
    } else {
        m_->open();
    }
}

journal::~journal() {
    if (m_->opts.own_thread) {
        {
            std::lock_guard lock(m_->m);
            m_->stopping = true;
        }
        m_->wake.notify_one();
        m_->worker.join();
    }
}

void journal::wait_idle() {
    std::unique_lock lock(m_->m);
    m_->idle.wait(lock, [&] { return m_->jobs.empty() && !m_->running && !m_->held; });
}

bool journal::read_only() const { return m_->read_only; }
bool journal::on_disk() const { return m_->on_disk; }

std::vector<std::string> journal::take_messages() {
    std::lock_guard lock(m_->said_m);
    return std::exchange(m_->said, {});
}

journal::saving journal::save(entry e) {
    if (e.id.empty()) e.id = new_id();
    saving out{e.id, {}};
    out.committed =
        m_->write<done>("Расклад не сохранён", [e = std::move(e)](store& s, done&) { return s.insert(e); });
    return out;
}

pending<done> journal::set_note(std::string id, std::string note) {
    return m_->write<done>("Заметка не сохранена", [id = std::move(id), note = std::move(note)](store& s, done&) {
        return s.set_note(id, note);
    });
}

pending<done> journal::remove(std::string id) {
    return m_->write<done>("Запись не удалена", [id = std::move(id)](store& s, done&) { return s.remove(id); });
}

pending<done> journal::set_setting(std::string key, std::string value) {
    return m_->write<done>("Настройка не сохранена", [key = std::move(key), value = std::move(value)](
                                                         store& s, done&) { return s.set_setting(key, value); });
}

pending<merge_result> journal::merge(std::vector<entry> entries) {
    return m_->write<merge_result>(
        "Записи не добавлены",
        [entries = std::move(entries)](store& s, merge_result& out) { return s.merge(entries, out); });
}

pending<page> journal::newest(page_query q) {
    return m_->read<page>([q = std::move(q)](store& s, page& out) { return s.newest(q, out); });
}

pending<std::optional<entry>> journal::find(std::string id) {
    return m_->read<std::optional<entry>>(
        [id = std::move(id)](store& s, std::optional<entry>& out) { return s.find(id, out); });
}

pending<card_stats> journal::card_counts(bool with_day_cards) {
    return m_->read<card_stats>(
        [with_day_cards](store& s, card_stats& out) { return s.card_counts(with_day_cards, out); });
}

pending<std::optional<std::string>> journal::setting(std::string key) {
    return m_->read<std::optional<std::string>>(
        [key = std::move(key)](store& s, std::optional<std::string>& out) { return s.setting(key, out); });
}

pending<std::vector<entry>> journal::everything() {
    return m_->read<std::vector<entry>>([](store& s, std::vector<entry>& out) { return s.everything(out); });
}

std::string new_id() {
    // Seeded once from the system's entropy: the ids only need to differ, between runs and devices too,
    // and a frame that saves should not wait on the entropy device.
    static std::mutex m;
    static std::mt19937_64 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    static const char* const hex = "0123456789abcdef";
    std::lock_guard lock(m);
    std::string id;
    for (int i = 0; i < 2; ++i) {
        std::uint64_t v = generator();
        for (int k = 0; k < 16; ++k, v >>= 4) id += hex[v & 15];
    }
    return id;
}

}  // namespace tarot::journal
