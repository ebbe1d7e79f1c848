// What a person waits for: the frames of a transition, each timed on its own, from a fresh start-up with
// nothing composed but what the way there drew. Headless on the software renderer, at 1x (720 x 1280) and
// 2x (1440 x 2560): start-up to the first menu frame, the transitions, and the peak-memory script
// (tests/monkey/all_descriptions.txt) replayed frame by frame; and sharing a finished reading, its
// picture made in the tap's frame against made off the frame. Each figure is one run; a frame is every
// phase of run_frame, presenting (here keeping the canvas) included. The goal is every frame within
// 16.7 ms; the exit code fails a script that ends before its last line, a picture that never comes or
// comes wrong, and a frame far beyond any machine's noise (see `far_too_slow_ms`). --sharing runs only
// the sharing rows.
//
//   scripts .... the transitions
//   timing ..... one frame at a time, from a fresh start-up
//   report
//   sharing .... the tap on ПОДЕЛИТЬСЯ and the frames until the picture is kept
#include "platform/assets.hpp"
#include "platform/script.hpp"
#include "platform/sdl_backend.hpp"
#include "platform/storage.hpp"
#include "screens/screens.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// --- scripts ------------------------------------------------------------------------------------

const std::string share = TAROT_SHARE_DIR;

// Taps slot (x, y) open, picks grid position (gx, gy), lets the copy grow and closes the picker.
std::string fill(int x, int y, int gx, int gy) {
    return "tap " + std::to_string(x) + " " + std::to_string(y) + "\ntap " + std::to_string(gx) + " " +
           std::to_string(gy) + "\nwait 10\ntap 700 1270\n";
}
const std::string to_pnb = "tap 360 780\ntap 360 780\ntap 360 910\n";  // ГАДАТЬ, СИТУАЦИЯ, П-Н-Б
const std::string to_one_card = "tap 360 780\ntap 360 780\ntap 360 780\n";  // ГАДАТЬ, СИТУАЦИЯ, ОДНА КАРТА

struct transition {
    const char* name;
    std::string way;    // from the main menu, untimed
    std::string timed;  // the transition and the frames it takes to settle
};
const std::vector<transition> transitions = {
    {"first pick's growth", to_pnb + "tap 140 360\n", "tap 100 360\nwait 12\n"},
    {"a later pick's growth", to_pnb + fill(140, 360, 100, 360) + "tap 360 360\n", "tap 270 360\nwait 12\n"},
    {"first gallery visit", "", "tap 360 1040\nwait 5\n"},
    {"first description opened", to_one_card + fill(360, 360, 100, 360), "tap 360 360\nwait 5\n"},
    {"its card enlarged", to_one_card + fill(360, 360, 100, 360) + "tap 360 360\nwait 5\n",
     "tap 360 360\nwait 12\n"},
    {"entering the 7-card spread", "tap 360 780\n", "tap 360 1040\nwait 5\n"},
    {"the about page", "", "tap 360 910\nwait 5\n"},
};

// --- timing -------------------------------------------------------------------------------------

using clock_type = std::chrono::steady_clock;
double ms_since(clock_type::time_point t0) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
}

// The commands of a script one frame each, up to its quit: a tap is its press frame and its release
// frame, a wait its frames one by one, as play_script runs them.
std::vector<std::vector<platform::script_command>> frame_by_frame(const std::string& script) {
    using k = platform::script_command::kind;
    std::vector<std::vector<platform::script_command>> out;
    for (const auto& c : platform::parse_script(script)) {
        if (c.type == k::tap) {
            auto press = c, release = c;
            press.type = k::press;
            release.type = k::release;
            out.push_back({press});
            out.push_back({release});
        } else if (c.type == k::wait) {
            auto one = c;
            one.number = 1;
            for (int i = 0; i < c.number; ++i) out.push_back({one});
        } else if (c.type == k::quit) {
            break;  // the script's own end
        } else if (c.type != k::shot && c.type != k::dump) {
            out.push_back({c});
        }
    }
    return out;
}

// A fresh start-up: backend, assets, screens; the loader's frames until the main menu has drawn.
struct app {
    platform::sdl::sdl_backend gfx;
    platform::runtime r{gfx};
    double startup_ms = 0;

    using composing = platform::sdl::options::composing;
    static platform::sdl::options headless(int scale, composing art) {
        platform::sdl::options o;
        o.headless = true;
        o.output_w = 720 * scale;
        o.output_h = 1280 * scale;
        o.art = art;
        return o;
    }
    // Art in the background as in a window, where no frame waits for it.
    explicit app(int scale, clock_type::time_point t0, composing art = composing::in_background)
        : gfx(headless(scale, art)) {
        platform::install_assets(
            platform::read_manifest(share + "/assets/manifest.txt", share + "/assets", share + "/fonts"), gfx);
        tarot::add_screens(r);
        r.start("r_loader");
        for (int i = 0; i < 100 && r.screen_name() != "r_main"; ++i) r.run_frame();
        if (r.screen_name() != "r_main") throw std::runtime_error("the loader never opened the menu");
        r.run_frame();  // the menu's first frame
        startup_ms = ms_since(t0);
    }
    // Throws when the app quits before the script's last line: what follows would time nothing.
    void play(const std::string& script) {
        const auto commands = platform::parse_script(script);
        const int played = platform::play_script(
            r, commands, [](const std::string&) {}, [](const std::string&) {});
        if (played != platform::script_frames(commands))
            throw cut_short(played, platform::script_frames(commands));
    }
    std::vector<double> timed(const std::string& script) {
        std::vector<double> ms;
        const auto frames = frame_by_frame(script);
        for (const auto& one : frames) {
            const auto t0 = clock_type::now();
            const int played = platform::play_script(
                r, one, [](const std::string&) {}, [](const std::string&) {});
            if (played != 1) throw cut_short(static_cast<int>(ms.size()), static_cast<int>(frames.size()));
            ms.push_back(ms_since(t0));
        }
        return ms;
    }
    static std::runtime_error cut_short(int played, int of) {
        return std::runtime_error("the app quit after frame " + std::to_string(played) + " of the script's " +
                                  std::to_string(of));
    }
};

// --- report -------------------------------------------------------------------------------------

constexpr double frame_ms = 1000.0 / 60;
// Only a frame this slow fails the run: ten frames missed at once, which no load of this machine gives
// a composed screen but a composing stall does.
constexpr double far_too_slow_ms = 10 * frame_ms;

struct figures {
    double worst = 0, p99 = 0, p90 = 0, median = 0;
    int over = 0, frames = 0;
};
figures summarise(std::vector<double> ms) {
    figures f;
    if (ms.empty()) return f;
    std::sort(ms.begin(), ms.end());
    const auto rank = [&](double q) {  // nearest rank
        const auto i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(ms.size()))) - 1;
        return ms[std::min(i, ms.size() - 1)];
    };
    f.worst = ms.back();
    f.p99 = rank(0.99);
    f.p90 = rank(0.90);
    f.median = rank(0.5);
    f.frames = static_cast<int>(ms.size());
    f.over = static_cast<int>(std::count_if(ms.begin(), ms.end(), [](double v) { return v > frame_ms; }));
    return f;
}

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// --- sharing ------------------------------------------------------------------------------------

const std::string finished_pnb =
    to_pnb + fill(140, 360, 100, 360) + fill(360, 360, 270, 360) + fill(580, 360, 440, 360);

struct share_run {
    double tap_ms = 0;   // the frame of the tap's release, where the share begins
    figures after;       // the frames after it, until the picture is kept
    double kept_ms = 0;  // from the tap to the picture in the folder
};

// The tap on ПОДЕЛИТЬСЯ, then frames at 60 a second (each timed, the rest of its 16.7 ms slept) until the
// picture is in the data folder, whole: a PNG of the share's size. Throws when it never comes.
share_run time_share(int scale, app::composing art) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("tarot-share-bench-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    platform::storage().folder = folder.string();
    struct cleanup {
        fs::path f;
        ~cleanup() {
            platform::storage().folder.clear();
            fs::remove_all(f);
        }
    } gone{folder};
    app a(scale, clock_type::now(), art);
    a.play(finished_pnb + "wait 120\n");  // the reading's art composed, as a user looking at it has it
    const auto kept = [&]() -> std::string {
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().extension() == ".png") return read_text(e.path().string());
        return {};
    };
    share_run out;
    const auto t0 = clock_type::now();
    const auto tap = a.timed("tap 360 640\n");
    out.tap_ms = tap.back();
    std::vector<double> ms;
    std::string png;
    for (int i = 0; i < 600 && (png = kept()).empty(); ++i) {
        const auto start = clock_type::now();
        ms.push_back(a.timed("wait 1\n").front());
        std::this_thread::sleep_until(start + std::chrono::microseconds(16667));
    }
    out.kept_ms = ms_since(t0);
    if (png.empty()) throw std::runtime_error("the picture never came");
    // 1080 x 1920 at 1x, the output's pixels when they are more.
    const auto be32 = [&](std::size_t at) {
        return static_cast<int>(
            static_cast<unsigned char>(png[at]) << 24 | static_cast<unsigned char>(png[at + 1]) << 16 |
            static_cast<unsigned char>(png[at + 2]) << 8 | static_cast<unsigned char>(png[at + 3]));
    };
    const int w = scale == 1 ? 1080 : 720 * scale, h = scale == 1 ? 1920 : 1280 * scale;
    if (png.size() < 33 || png.compare(1, 3, "PNG") != 0 || be32(16) != w || be32(20) != h ||
        png.compare(png.size() - 8, 4, "IEND") != 0)
        throw std::runtime_error("the picture kept is not a whole " + std::to_string(w) + " x " +
                                 std::to_string(h) + " PNG");
    out.after = summarise(ms);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::string replay = std::string(TAROT_SOURCE_DIR) + "/tests/monkey/all_descriptions.txt";
    bool with_replay = true, only_sharing = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--no-replay"))
            with_replay = false;
        else if (!std::strcmp(argv[i], "--sharing"))
            only_sharing = true;
        else {
            std::fprintf(stderr, "usage: bench_transitions [--no-replay] [--sharing]\n");
            return 2;
        }
    }
    bool ok = true;
    for (int scale : {1, 2}) {
        if (only_sharing) break;
        std::printf(
            "\nTransitions at %dx (%d x %d), headless software renderer, from a fresh start-up each; "
            "ms a frame\n",
            scale, 720 * scale, 1280 * scale);
        std::printf("  %-28s %6s %8s %8s %8s %8s\n", "", "frames", "worst", "p99", "median", ">16.7ms");
        double startup = 0;
        // A script that ends early times frames in which nothing runs: it fails the run, figures unshown.
        const auto ended_early = [&](const char* name, const std::exception& e) {
            std::printf("  %-28s ENDED EARLY: %s\n", name, e.what());
            ok = false;
        };
        for (const auto& t : transitions) {
            try {
                app a(scale, clock_type::now());
                startup = std::max(startup, a.startup_ms);
                a.play(t.way);
                const figures f = summarise(a.timed(t.timed));
                std::printf("  %-28s %6d %8.1f %8.1f %8.1f %8d%s\n", t.name, f.frames, f.worst, f.p99, f.median,
                            f.over, f.worst > far_too_slow_ms ? "  FAR TOO SLOW" : "");
                ok &= f.worst <= far_too_slow_ms;
            } catch (const std::runtime_error& e) {
                ended_early(t.name, e);
            }
        }
        std::printf("  start-up to the first menu frame: at most %.1f ms over those runs\n", startup);
        if (!with_replay) continue;
        try {
            app a(scale, clock_type::now());
            const figures f = summarise(a.timed(read_text(replay)));
            // The script ends on the top menu, where its own dump shows it.
            if (a.r.screen_name() != "r_main")
                throw std::runtime_error("it ends on " + a.r.screen_name() + ", not on r_main");
            std::printf(
                "  all descriptions, replayed: %d frames, %d over 16.7 ms; median %.1f, p90 %.1f, p99 %.1f, "
                "worst %.1f ms%s\n",
                f.frames, f.over, f.median, f.p90, f.p99, f.worst,
                f.worst > far_too_slow_ms ? "  FAR TOO SLOW" : "");
            ok &= f.worst <= far_too_slow_ms;
        } catch (const std::runtime_error& e) {
            ended_early("all descriptions, replayed", e);
        }
    }
    for (int scale : {1, 2}) {
        std::printf(
            "\nSharing a finished reading at %dx: the tap on ПОДЕЛИТЬСЯ, then frames at 60 a second until the "
            "picture is kept; ms\n",
            scale);
        std::printf("  %-28s %9s %7s %12s %12s\n", "", "tap frame", "frames", "worst after", "kept after");
        const std::pair<const char*, app::composing> ways[] = {
            {"made in the tap's frame", app::composing::in_line},
            {"made off the frame", app::composing::in_background}};
        for (const auto& [name, art] : ways) {
            try {
                const share_run s = time_share(scale, art);
                // Made in the tap's frame is the way it was: its slow frame is the figure to compare with.
                const bool off_frame = art == app::composing::in_background;
                const bool too_slow = off_frame && std::max(s.tap_ms, s.after.worst) > far_too_slow_ms;
                std::printf("  %-28s %9.1f %7d %12.1f %12.1f%s\n", name, s.tap_ms, s.after.frames, s.after.worst,
                            s.kept_ms, too_slow ? "  FAR TOO SLOW" : "");
                ok &= !too_slow;
            } catch (const std::runtime_error& e) {
                std::printf("  %-28s ENDED EARLY: %s\n", name, e.what());
                ok = false;
            }
        }
    }
    std::printf("\n%s\n", ok ? "every script played to its end; no frame far too slow"
                             : "SOME SCRIPTS ENDED EARLY OR SOME FRAMES WERE FAR TOO SLOW");
    return ok ? 0 : 1;
}
