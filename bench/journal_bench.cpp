// Opening a journal of 10,000 readings and dragging far down it: every frame timed on its own, headless on
// the software renderer at 1x, with the journal on a thread of its own as in a window and in line as in
// the browser. The goal is every frame within 16.7 ms; the run fails when a script ends early, when the
// list does not show what it should (the newest reading first, pages fetched as it was dragged), or on a
// frame far beyond any machine's noise.
#include "journal/app_journal.hpp"
#include "platform/assets.hpp"
#include "platform/script.hpp"
#include "platform/sdl_backend.hpp"
#include "platform/storage.hpp"
#include "screens/dnevnik.hpp"
#include "screens/screens.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;
constexpr int readings = 10000;
constexpr double frame_ms = 1000.0 / 60, far_too_slow_ms = 10 * frame_ms;
const std::string share = TAROT_SHARE_DIR;

double ms_since(clock_type::time_point t0) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
}

// 10,000 readings of the seven spreads, an hour apart, a note on every third; in one transaction.
void fill(const std::string& folder) {
    tarot::journal::options o;
    o.folder = folder;
    tarot::journal::journal j(o);
    const char* const spreads[][2] = {{"p n b", "ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ"},
                                      {"ciganskiy", "ЦЫГАНСКИЙ РАСКЛАД"},
                                      {"analiz", "АНАЛИЗ СИТУАЦИИ"},
                                      {"piramida", "ПИРАМИДА ВЛЮБЛЕННЫХ"}};
    const int positions[] = {3, 7, 5, 4};
    std::vector<tarot::journal::entry> all;
    for (int k = 0; k < readings; ++k) {
        tarot::journal::entry e;
        e.id = tarot::journal::new_id();
        e.utc_ms = 1799132400000LL - std::int64_t{k} * 3600000;
        e.offset_min = 180;
        e.spread_id = spreads[k % 4][0];
        e.title = spreads[k % 4][1];
        e.title_markup = "<<tag#5|1|0|1|>><<tag#3|4238029|>>" + e.title;
        for (int p = 0; p < positions[k % 4]; ++p) e.cards.push_back({(k + 5 * p) % 22, false});
        if (k % 3 == 0) e.note = "Заметка к раскладу номер " + std::to_string(k) + ": что подсказали карты.";
        all.push_back(std::move(e));
    }
    const auto merged = j.merge(std::move(all)).wait();
    if (merged.added != readings) throw std::runtime_error("the journal took " + std::to_string(merged.added));
}

struct figures {
    double worst = 0, p99 = 0, median = 0;
    int over = 0, frames = 0;
};
figures summarise(std::vector<double> ms) {
    figures f;
    if (ms.empty()) return f;
    std::sort(ms.begin(), ms.end());
    const auto rank = [&](double q) {
        const auto i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(ms.size()))) - 1;
        return ms[std::min(i, ms.size() - 1)];
    };
    f.worst = ms.back();
    f.p99 = rank(0.99);
    f.median = rank(0.5);
    f.frames = static_cast<int>(ms.size());
    f.over = static_cast<int>(std::count_if(ms.begin(), ms.end(), [](double v) { return v > frame_ms; }));
    return f;
}

// The app from a fresh start-up on the folder's journal, its frames timed one by one from the tap on
// ДНЕВНИК: the first page, then drags up a screen at a time, each over four frames.
bool run(const std::string& folder, bool own_thread) {
    platform::storage() = {folder, !own_thread};
    platform::sdl::options o;
    o.headless = true;
    o.output_w = 720;
    o.output_h = 1280;
    o.art = platform::sdl::options::composing::in_background;  // as in a window: no frame waits for art
    platform::sdl::sdl_backend gfx(o);
    platform::runtime r{gfx};
    platform::install_assets(
        platform::read_manifest(share + "/assets/manifest.txt", share + "/assets", share + "/fonts"), gfx);
    tarot::open_journal();
    tarot::add_screens(r);
    r.start("r_loader");
    for (int i = 0; i < 100 && r.screen_name() != "r_main"; ++i) r.run_frame();
    for (int i = 0; i < 10; ++i) r.run_frame();

    std::string script = "press 360 1200\nrelease\n";  // ДНЕВНИК
    for (int i = 0; i < 10; ++i) script += "wait 1\n";
    constexpr int drags = 60;
    for (int i = 0; i < drags; ++i)
        script += "press 360 1200\nmove 360 800\nmove 360 400\nmove 360 200\nrelease\n";
    std::vector<double> open_ms, drag_ms;
    int frame = 0;
    for (const auto& c : platform::parse_script(script)) {
        const auto t0 = clock_type::now();
        if (platform::play_script(
                r, {c}, [](const std::string&) {}, [](const std::string&) {}) != 1) {
            std::printf("  the script ended early, at frame %d\n", frame);
            return false;
        }
        (frame++ < 12 ? open_ms : drag_ms).push_back(ms_since(t0));
    }
    // What the figures claim: the journal is open on its newest reading, and the drags went through pages.
    for (int i = 0; i < 200 && r.find<tarot::_dnevnik_contr>() && r.find<tarot::_dnevnik_contr>()->loading(); ++i)
        r.run_frame();
    const auto* list = r.find<tarot::_dnevnik_contr>();
    const std::size_t rows = list ? list->rows().size() : 0;
    const bool shown = list && rows > 0 && list->rows().front().e.utc_ms == 1799132400000LL;
    const double scrolled = list ? list->sdvig : 0;
    const figures open = summarise(open_ms), dragged = summarise(drag_ms);
    std::printf("  %-34s %6s %8s %8s %8s %8s\n", own_thread ? "journal on its own thread" : "journal in line",
                "frames", "worst", "p99", "median", ">16.7ms");
    std::printf("  %-34s %6d %8.2f %8.2f %8.2f %8d\n", "  opening (tap and 10 frames)", open.frames, open.worst,
                open.p99, open.median, open.over);
    std::printf("  %-34s %6d %8.2f %8.2f %8.2f %8d\n", "  60 drags of 1000 px", dragged.frames, dragged.worst,
                dragged.p99, dragged.median, dragged.over);
    std::printf("  rows loaded %zu of %d, scrolled %.0f px%s\n", rows, readings, scrolled,
                shown ? "" : "  THE NEWEST READING IS NOT FIRST");
    tarot::close_journal();
    return shown && rows > 20 && scrolled > 20000 && std::max(open.worst, dragged.worst) <= far_too_slow_ms;
}

}  // namespace

int main() {
    const fs::path folder = fs::temp_directory_path() / ("tarot-journal-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    bool ok = false;
    try {
        const auto t0 = clock_type::now();
        fill(folder.string());
        const auto bytes = fs::file_size(folder / "journal.sqlite");
        std::printf("\nA journal of %d readings: %.1f MB, %.0f bytes a reading, written in %.0f ms\n", readings,
                    static_cast<double>(bytes) / 1e6, static_cast<double>(bytes) / readings, ms_since(t0));
        std::printf("Frames from the tap on ДНЕВНИК, headless software renderer at 1x; ms a frame\n");
        ok = run(folder.string(), true);
        ok = run(folder.string(), false) && ok;
    } catch (const std::exception& e) {
        std::printf("FAILED: %s\n", e.what());
    }
    fs::remove_all(folder);
    std::printf("\n%s\n", ok ? "both runs played to their end on the newest reading; no frame far too slow"
                             : "A RUN ENDED EARLY, SHOWED THE WRONG LIST OR HAD A FRAME FAR TOO SLOW");
    return ok ? 0 : 1;
}
