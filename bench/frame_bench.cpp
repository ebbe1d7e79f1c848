// Frame time of the app's screens, state by state, against a frame that draws only the background, in the
// same run: on the SDL backend headless (the software renderer, at 720 x 1280 and at 0.8x and 1.5x of it)
// and on the fake backend, where what is left is the app's and the engine's own work. Each state is reached
// by playing a script from the main menu, then left to run without input; every frame is timed on its own,
// so the median and the 99th percentile are those of single frames. The counters: median and p99 in ms, and
// x_bg, the median over the background-only frame's median of the same backend and output size.
#include "platform/assets.hpp"
#include "platform/draw.hpp"
#include "platform/fake_backend.hpp"
#include "platform/script.hpp"
#include "platform/sdl_backend.hpp"
#include "screens/screens.hpp"
#include "sprites.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Taps slot (x, y) open, picks grid position (gx, gy), lets the copy grow and closes the picker.
std::string fill(double x, double y, double gx, double gy) {
    auto n = [](double v) { return std::to_string(static_cast<int>(v)); };
    return "tap " + n(x) + " " + n(y) + "\ntap " + n(gx) + " " + n(gy) + "\nwait 10\ntap 700 1270\n";
}

const std::string to_pnb = "tap 360 780\ntap 360 780\ntap 360 910\n";  // ГАДАТЬ, СИТУАЦИЯ, П-Н-Б
const std::string to_ciganskiy = "tap 360 780\ntap 360 1040\n";
const std::string pnb_complete =
    to_pnb + fill(140, 360, 100, 360) + fill(360, 360, 270, 360) + fill(580, 360, 440, 360);
const std::string ciganskiy_complete = [] {
    std::string s = to_ciganskiy;
    const double slots[][2] = {{140, 200}, {360, 200}, {580, 200}, {140, 430}, {360, 430}, {580, 430}, {360, 660}};
    for (int i = 0; i < 7; ++i) s += fill(slots[i][0], slots[i][1], 100 + 170 * (i % 4), 360 + 250 * (i / 4));
    return s;
}();

// ГАДАТЬ, СИТУАЦИЯ, ОДНА КАРТА; its one slot filled and tapped: the description with its text laid out.
const std::string viewer_open =
    "tap 360 780\ntap 360 780\ntap 360 780\n" + fill(360, 360, 100, 360) + "tap 360 360\nwait 2\n";

struct screen_state {
    const char* name;
    std::string script;  // from the main menu's top level
};
const std::vector<screen_state> states = {
    {"menu_start", ""},
    {"menu_situaciya", "tap 360 780\ntap 360 780\n"},
    {"spread3_empty", to_pnb},
    {"spread3_complete", pnb_complete},
    {"spread7_empty", to_ciganskiy},
    {"spread7_complete", ciganskiy_complete},
    {"picker_open", to_pnb + "tap 140 360\n"},
    {"picker_dragged", to_pnb + "tap 140 360\npress 300 1100\nmove 300 800\nmove 300 600\nrelease\n"},
    {"picker_enlarged", to_pnb + "tap 140 360\ntap 100 360\nwait 12\n"},
    {"viewer_rest", viewer_open},
    {"viewer_scrolled", viewer_open + "press 360 1200\nmove 360 900\nmove 360 600\nrelease\n"},
    {"viewer_enlarged", viewer_open + "tap 360 360\n"},
    {"viewer_over_gallery", "tap 360 1040\ntap 100 180\nwait 2\n"},
    {"gallery", "tap 360 1040\n"},
    {"about", "tap 360 910\n"},
};

// The background-only frame: one object drawing spr_fon.
struct fon_only : platform::object {
    void on_draw() override { platform::draw_sprite(tarot::spr_fon, 0, 0, 0); }
};

enum class kind { sdl, fake };

// A backend, and for SDL its output size: the canvas at 1x, and a shrunk and an enlarged window, each
// measured against the background-only frame of its own size.
struct target {
    const char* tag;
    kind k;
    int w = 0, h = 0;
};
const target targets[] = {{"sdl", kind::sdl, 720, 1280},
                          {"sdl_0.8x", kind::sdl, 576, 1024},
                          {"sdl_1.5x", kind::sdl, 1080, 1920},
                          {"fake", kind::fake}};

std::unique_ptr<platform::backend> make_backend(const target& t) {
    if (t.k == kind::fake) return std::make_unique<platform::fake_backend>();
    platform::sdl::options o;
    o.headless = true;
    o.output_w = t.w;
    o.output_h = t.h;
    return std::make_unique<platform::sdl::sdl_backend>(o);
}

void install(platform::backend& gfx) {
    const std::string share = TAROT_SHARE_DIR;
    platform::install_assets(
        platform::read_manifest(share + "/assets/manifest.txt", share + "/assets", share + "/fonts"), gfx);
}

std::map<std::string, double> background_median_ms;  // by target tag

void measure(benchmark::State& st, const target& t, const screen_state* s) {
    auto gfx = make_backend(t);
    install(*gfx);
    auto* fake = dynamic_cast<platform::fake_backend*>(gfx.get());
    platform::runtime r(*gfx);
    if (s) {
        tarot::add_screens(r);
        r.start("r_loader");
        for (int i = 0; i < 3; ++i) r.run_frame();
        platform::play_script(
            r, platform::parse_script(s->script), [](const std::string&) {}, [](const std::string&) {});
    } else {
        r.add_screen("r_fon", [&r] { r.create<fon_only>(0, 0); });
        r.start("r_fon");
    }
    for (int i = 0; i < 30; ++i) r.run_frame();  // sprites composed, atlases filled

    std::vector<double> ms;
    for (auto _ : st) {
        if (fake) fake->clear_calls();
        const auto t0 = std::chrono::steady_clock::now();
        r.run_frame();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    const double median = ms[ms.size() / 2];
    const double p99 = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    if (!s) background_median_ms[t.tag] = median;
    st.counters["median_ms"] = median;
    st.counters["p99_ms"] = p99;
    if (s && background_median_ms.count(t.tag)) st.counters["x_bg"] = median / background_median_ms[t.tag];
}

int register_all() {
    for (const target& t : targets) {
        benchmark::RegisterBenchmark((std::string("frame/") + t.tag + "/background_only").c_str(),
                                     [&t](benchmark::State& st) { measure(st, t, nullptr); })
            ->Iterations(400)
            ->Unit(benchmark::kMillisecond);
        for (const auto& s : states)
            benchmark::RegisterBenchmark((std::string("frame/") + t.tag + "/" + s.name).c_str(),
                                         [&t, &s](benchmark::State& st) { measure(st, t, &s); })
                ->Iterations(400)
                ->Unit(benchmark::kMillisecond);
    }
    return 0;
}
const int registered = register_all();

}  // namespace

BENCHMARK_MAIN();
