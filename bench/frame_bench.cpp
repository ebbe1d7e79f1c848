// Frame time of the app's screens, state by state, against a frame that draws only the background, in the
// same run: on the SDL backend headless (the software renderer, at 720 x 1280 and at 0.8x, 1.5x and 2x of it),
// on the fake backend, where what is left is the app's and the engine's own work, and with --windowed in a
// real window (run it under Xvfb, with SDL_RENDER_DRIVER naming the renderer), presenting included but not
// the wait for the display's refresh. Each state is reached by playing a script from the main menu, then
// left to run without input; every frame is timed on its own, drawn from its kept calls as the program
// would draw a frame that changed (the software canvas then starts from its kept composite). Each state is
// measured in 5 repetitions (9 in a window, where Mesa's threads share the machine with everything else)
// interleaved with the other states' (round r measures every state once, each from a fresh start of the program on
// the same backend), and each measurement right after one of the background-only frame, so that a slow spell of
// the machine falls on both. The figures: the medians over repetitions of each one's median and 99th percentile,
// in ms, and x_bg, the median over repetitions of the state's median over that of the background-only frame
// measured just before it, which fails the run above 3. A script that ends before its last line (the app quit)
// fails it too.
#include "platform/assets.hpp"
#include "platform/draw.hpp"
#include "platform/fake_backend.hpp"
#include "platform/random.hpp"
#include "platform/script.hpp"
#include "platform/sdl_backend.hpp"
#include "screens/screens.hpp"
#include "sprites.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

enum class kind { sdl, window, fake };

// A backend, and for SDL its output size: the canvas at 1x, and a shrunk and an enlarged window, each
// measured against the background-only frame of its own size.
struct target {
    const char* tag;
    kind k;
    int w = 0, h = 0;
};
const target headless_targets[] = {{"sdl", kind::sdl, 720, 1280},
                                   {"sdl_0.8x", kind::sdl, 576, 1024},
                                   {"sdl_1.5x", kind::sdl, 1080, 1920},
                                   {"sdl_2x", kind::sdl, 1440, 2560},
                                   {"fake", kind::fake}};

std::unique_ptr<platform::backend> make_backend(const target& t) {
    if (t.k == kind::fake) return std::make_unique<platform::fake_backend>();
    platform::sdl::options o;
    o.headless = t.k == kind::sdl;
    o.output_w = t.w;
    o.output_h = t.h;
    o.art = platform::sdl::options::composing::in_line;  // screens at rest: every level composed when drawn
    o.draw_unchanged = true;                             // a frame at rest is drawn, to be timed
    return std::make_unique<platform::sdl::sdl_backend>(o);
}

void install(platform::backend& gfx) {
    const std::string share = TAROT_SHARE_DIR;
    platform::install_assets(
        platform::read_manifest(share + "/assets/manifest.txt", share + "/assets", share + "/fonts"), gfx);
}

constexpr int frames_per_repetition = 60;
// No state may cost more than this many background-only frames: the bound every state is judged by.
constexpr double max_x_bg = 3;
constexpr int warm_frames = 10;  // every level composed (inline), held sizes at their steady level after 3

struct one_repetition {
    double median = 0, p99 = 0;
};

// A fresh start of the program on the repetition's backend, the state reached (nullptr: the
// background-only frame), its art composed, then its frames timed one by one.
one_repetition measure(platform::backend& gfx, const screen_state* s) {
    auto* fake = dynamic_cast<platform::fake_backend*>(&gfx);
    platform::random_fix(1);  // the same decks every time, so the same faces
    platform::runtime r(gfx);
    if (s) {
        tarot::add_screens(r);
        r.start("r_loader");
        for (int i = 0; i < 3; ++i) r.run_frame();
        const auto commands = platform::parse_script(s->script);
        const int played = platform::play_script(
            r, commands, [](const std::string&) {}, [](const std::string&) {});
        if (played != platform::script_frames(commands)) {
            std::fprintf(stderr, "bench_frame: %s: the app quit after frame %d of its script's %d\n", s->name,
                         played, platform::script_frames(commands));
            std::exit(1);
        }
    } else {
        r.add_screen("r_fon", [&r] { r.create<fon_only>(0, 0); });
        r.start("r_fon");
    }
    for (int i = 0; i < warm_frames; ++i) r.run_frame();  // sprites composed, atlases filled
    std::vector<double> ms;
    for (int i = 0; i < frames_per_repetition; ++i) {
        if (fake) fake->clear_calls();
        const auto t0 = std::chrono::steady_clock::now();
        r.run_frame();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)]};
}

double median_of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    bool windowed = false;
    const char* only = nullptr;  // one state, as a profiler wants it
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--windowed")) {
            windowed = true;
        } else if (!std::strcmp(argv[i], "--only") && i + 1 < argc) {
            only = argv[++i];
        } else {
            std::fprintf(stderr, "usage: bench_frame [--windowed] [--only STATE]\n");
            return 2;
        }
    }
    std::vector<target> targets;
    if (windowed) {
        // Presenting is timed, not the wait for the display's next refresh (Mesa under Xvfb waits for one).
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        const char* driver = std::getenv("SDL_RENDER_DRIVER");
        static const std::string tag = std::string("window_") + (driver && *driver ? driver : "default");
        targets.push_back({tag.c_str(), kind::window, 720, 1280});
    } else {
        targets.assign(std::begin(headless_targets), std::end(headless_targets));
    }
    // In a window, the states that differ most in what they draw: a full set there takes minutes.
    const std::vector<std::string> windowed_states = {"menu_start",      "picker_enlarged", "viewer_rest",
                                                      "viewer_enlarged", "gallery",         "about"};
    std::vector<const screen_state*> all = {nullptr};
    for (const auto& s : states)
        if (only ? !std::strcmp(only, s.name)
                 : !windowed ||
                       std::find(windowed_states.begin(), windowed_states.end(), s.name) != windowed_states.end())
            all.push_back(&s);
    if (only && all.size() == 1) {
        std::fprintf(stderr, "bench_frame: no state %s\n", only);
        return 2;
    }
    bool ok = true;
    for (const target& t : targets) {
        std::map<const screen_state*, std::vector<one_repetition>> reps;
        std::map<const screen_state*, std::vector<double>> ratios;
        // One backend for all: the art composed in the first round stays for the others.
        auto gfx = make_backend(t);
        install(*gfx);
        const int repetitions = t.k == kind::window ? 9 : 5;
        for (int rep = 0; rep < repetitions; ++rep)
            for (const screen_state* s : all) {
                if (!s) continue;
                const one_repetition bg = measure(*gfx, nullptr), state = measure(*gfx, s);
                reps[nullptr].push_back(bg);
                reps[s].push_back(state);
                ratios[s].push_back(state.median / bg.median);
            }
        const auto median = [&](const screen_state* s, double one_repetition::*field) {
            std::vector<double> v;
            for (const auto& r : reps[s]) v.push_back(r.*field);
            return median_of(v);
        };
        const double bg = median(nullptr, &one_repetition::median);
        const bool fake = t.k == kind::fake;  // its background-only frame records one call: no ratio
        std::printf("\nframe/%s: %d interleaved repetitions of %d frames, medians over them (%s)\n", t.tag,
                    repetitions, frames_per_repetition, fake ? "us" : "ms");
        std::printf("  %-22s %8s %8s %8s\n", "state", "median", "p99", "x_bg");
        const double unit = fake ? 1000 : 1;
        std::printf("  %-22s %8.3f %8.3f\n", "background_only", bg * unit,
                    median(nullptr, &one_repetition::p99) * unit);
        for (const screen_state* s : all) {
            if (!s) continue;
            const double m = median(s, &one_repetition::median);
            std::printf("  %-22s %8.3f %8.3f", s->name, m * unit, median(s, &one_repetition::p99) * unit);
            if (fake) {
                std::printf("\n");
                continue;
            }
            const double ratio = median_of(ratios[s]);
            const bool holds = ratio <= max_x_bg;
            std::printf(" %8.2f%s\n", ratio, holds ? "" : "  OVER THE BOUND");
            ok &= holds;
        }
        std::fflush(stdout);
    }
    std::printf("\n%s\n", ok ? "every state within 3x the background-only frame"
                             : "SOME STATES OVER 3x THE BACKGROUND-ONLY FRAME");
    return ok ? 0 : 1;
}
