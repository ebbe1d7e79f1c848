// The journal's storage and its cost to a frame, on real files in a temporary folder:
//   a save in a window, where the frame only hands the entry to the journal's thread, and the commit's own
//   time there; a save in line (headless, and the browser), where the frame pays the commit;
//   a journal of 10,000 readings: opening it and its first page in line, a page deep in it, the
//   statistics, with the thread the frames until the first page is there, and in line a save that opens
//   the file again first, as the browser does;
//   a copy of the 10,000 readings: the whole journal read and written as JSON, and the JSON read and
//   merged into an empty journal, both in line, as the browser's download and upload run;
//   the file's size per reading.
// Each figure checks that its run did what it claims (every save committed, every page full). The exit
// code fails only a bound far beyond any machine's noise: a frame's share of a save over 2 ms, or an in-line
// first page over 16.7 ms.
#include "journal/journal.hpp"
#include "journal/transfer.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {
namespace fs = std::filesystem;
using namespace tarot::journal;
using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point t) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - t).count();
}

struct folder {
    fs::path path;
    folder() {
        std::string t = (fs::temp_directory_path() / "journal-bench-XXXXXX").string();
        if (!::mkdtemp(t.data())) std::abort();
        path = t;
    }
    ~folder() { fs::remove_all(path); }
    std::string file() const { return (path / file_name).string(); }
};

entry reading(int i, std::string note = {}) {
    entry e;
    e.id = new_id();
    e.utc_ms = 1799128800000LL + i * 60000LL;
    e.offset_min = 180;
    e.spread_id = "p n b";
    e.title = "ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ";
    e.title_markup = "<<tag#5|1|0|1|>><<tag#3|4238029|>>ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ";
    for (int k = 0; k < 3; ++k) e.cards.push_back({(i * 7 + k * 5) % 22, false});
    e.note = std::move(note);
    return e;
}

struct figures {
    double median, worst;
};
figures of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.back()};
}

bool failed = false;
void bound(bool holds, const char* what) {
    if (!holds) {
        std::printf("  BOUND FAILED: %s\n", what);
        failed = true;
    }
}

void saves(bool own_thread, int count) {
    folder f;
    options o;
    o.folder = f.path.string();
    o.own_thread = own_thread;
    journal j(o);
    std::vector<double> frame_share, commit;
    for (int i = 0; i < count; ++i) {
        const auto start = clock_type::now();
        const journal::saving s = j.save(reading(i));
        frame_share.push_back(ms_since(start));
        // The next frames poll; the commit is done when the answer is there.
        while (!s.committed.ready()) std::this_thread::sleep_for(std::chrono::microseconds(50));
        commit.push_back(ms_since(start));
        if (s.committed.failed()) {
            std::printf("  a save failed: %s\n", s.committed.error().c_str());
            failed = true;
            return;
        }
    }
    const figures share = of(frame_share), done = of(commit);
    std::printf(
        "%-34s frame's share median %.3f ms, worst %.3f ms; committed after median %.2f ms, worst %.2f ms"
        " (%d saves)\n",
        own_thread ? "save, journal thread (window):" : "save, in line (headless, browser):", share.median,
        share.worst, done.median, done.worst, count);
    if (own_thread) bound(share.worst < 2, "a save costs its frame under 2 ms with the journal's thread");
}

void big_journal(int count) {
    folder f;
    {
        options o;
        o.folder = f.path.string();
        journal j(o);
        std::vector<entry> all;
        for (int i = 0; i < count; ++i) all.push_back(reading(i));
        const merge_result m = j.merge(std::move(all)).wait();
        if (m.added != count) {
            std::printf("  the journal holds %d readings, not %d\n", m.added, count);
            failed = true;
            return;
        }
    }
    const auto size = static_cast<double>(fs::file_size(f.file()));
    std::printf("file size: %.0f bytes for %d readings of 3 cards without notes: %.0f bytes a reading\n", size,
                count, size / count);

    options o;
    o.folder = f.path.string();
    auto start = clock_type::now();
    journal j(o);
    const double open_ms = ms_since(start);
    start = clock_type::now();
    const page first = j.newest({}).wait();
    const double first_ms = ms_since(start);
    page_query deep;
    deep.from = {first.entries.back().utc_ms - 60000LL * (count / 2), "~"};
    start = clock_type::now();
    const page middle = j.newest(deep).wait();
    const double deep_ms = ms_since(start);
    start = clock_type::now();
    const card_stats stats = j.card_counts(true).wait();
    const double stats_ms = ms_since(start);
    std::printf(
        "%d readings, in line: open %.2f ms (with the integrity check), first page %.2f ms, a page half-way"
        " %.2f ms, statistics %.2f ms\n",
        count, open_ms, first_ms, deep_ms, stats_ms);
    bound(first.entries.size() == 20 && first.more && middle.entries.size() == 20 && stats.entries == count,
          "the pages are full and the statistics count every reading");
    bound(first_ms <= 16.7, "the first page in line within a frame (16.7 ms)");

    start = clock_type::now();
    const std::string copy = to_json(j.everything().wait());
    const double export_ms = ms_since(start);
    folder other;
    options fresh;
    fresh.folder = other.path.string();
    journal elsewhere(fresh);
    const import_rules rules{[](std::string_view id) { return id == "p n b" ? 3 : -1; },
                             [](std::string_view title) { return std::string(title); }};
    start = clock_type::now();
    import_read read = from_json(copy, rules);
    const merge_result merged = elsewhere.merge(std::move(read.entries)).wait();
    const double import_ms = ms_since(start);
    std::printf(
        "%d readings as a copy, in line: read and written as JSON %.1f ms (%.1f MB), read back and merged"
        " into an empty journal %.1f ms\n",
        count, export_ms, static_cast<double>(copy.size()) / 1e6, import_ms);
    bound(read.problem.empty() && merged.added == count, "the copy brings every reading into the other journal");

    // With the thread: a frame every 16.7 ms polls for the page, and does nothing else.
    o.own_thread = true;
    start = clock_type::now();
    journal threaded(o);
    const pending<page> p = threaded.newest({});
    int frames = 0;
    double worst_poll = 0;
    while (true) {
        const auto poll = clock_type::now();
        const bool ready = p.ready();
        worst_poll = std::max(worst_poll, ms_since(poll));
        if (ready) break;
        ++frames;
        std::this_thread::sleep_for(std::chrono::microseconds(16700));
    }
    std::printf(
        "%d readings, journal thread: first page after %d frames (%.1f ms), the frame's poll at worst %.4f ms\n",
        count, frames, ms_since(start), worst_poll);

    // The browser's way: in line, the file opened again (its header checked) before each save.
    options reopening;
    reopening.folder = f.path.string();
    reopening.reopen_before_writes = true;
    journal browser_like(reopening);
    std::vector<double> times;
    for (int i = 0; i < 20; ++i) {
        start = clock_type::now();
        const bool ok = !browser_like.save(reading(count + i)).committed.failed();
        times.push_back(ms_since(start));
        bound(ok, "every save committed");
    }
    const figures reopened = of(times);
    std::printf("%d readings, in line, opened again before each save: median %.2f ms, worst %.2f ms\n", count,
                reopened.median, reopened.worst);
}

void size_with_notes(int count) {
    folder f;
    options o;
    o.folder = f.path.string();
    journal j(o);
    std::vector<entry> all;
    for (int i = 0; i < count; ++i) all.push_back(reading(i, std::string(100, 'x') + "\nЗаметка по-русски"));
    j.merge(std::move(all)).wait();
    std::printf("file size with a 130-byte note each: %.0f bytes a reading\n",
                static_cast<double>(fs::file_size(f.file())) / count);
}

}  // namespace

int main() {
    saves(true, 200);
    saves(false, 50);
    big_journal(10000);
    size_with_notes(2000);
    std::printf(failed ? "journal storage: a bound failed\n" : "journal storage: every bound holds\n");
    return failed ? 1 : 0;
}
