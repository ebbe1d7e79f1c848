#include "platform/program.hpp"

#include "data_folder.hpp"
#include "assets_ahead.hpp"
#include "platform/clock.hpp"
#include "platform/dump.hpp"
#include "platform/motion.hpp"
#include "platform/random.hpp"
#include "platform/script.hpp"
#include "platform/sdl_backend.hpp"
#include "platform/stop_signal.hpp"
#include "start_up.hpp"
#include "window_loop.hpp"

#ifdef TAROT_WEB_PAGE
#include "browser_host.hpp"
#include "browser_page.hpp"
#endif

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>

namespace platform {
namespace fs = std::filesystem;

namespace {

struct arguments {
    bool headless = false;
    std::string script;
    int width = 0, height = 0;  // --size
    bool help = false;
    std::string data;                          // --data
    const program_command* command = nullptr;  // one of the program's own, with its value
    std::string command_value;
    std::string error;
};

// Render targets hold at most this: 16384 pixels a side and the area of 8192 x 8192.
constexpr int largest_side = 16384;
constexpr long long largest_area = 8192LL * 8192;

// "WxH" with both sides whole numbers from 1 to 16384; an empty answer, or what is wrong with it.
std::string read_size(const std::string& text, int& w, int& h) {
    const std::string needs = "--size needs WIDTHxHEIGHT in pixels, such as 1440x2560, not " + shown_token(text);
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return needs;
    const auto side = [](const std::string& t, int& v) {
        if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) return false;
        const auto first = t.find_first_not_of('0');  // digits past 16384 only need to be told too large
        v = first == std::string::npos ? 0 : t.size() - first > 5 ? largest_side + 1 : std::stoi(t);
        return v >= 1;
    };
    if (!side(text.substr(0, x), w) || !side(text.substr(x + 1), h)) return needs;
    if (w > largest_side || h > largest_side || static_cast<long long>(w) * h > largest_area)
        return "--size " + shown_token(text) + " is too large: at most " + std::to_string(largest_side) +
               " pixels a side and " + std::to_string(largest_area) + " in all (8192x8192)";
    return {};
}

arguments parse_arguments(int argc, char** argv, const std::vector<program_command>& commands) {
    arguments a;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const program_command* command = nullptr;
        for (const program_command& c : commands)
            if (arg == c.option) command = &c;
        if (command) {
            if (i + 1 >= argc || !*argv[i + 1])
                a.error = arg + " needs " + command->value_name;
            else if (a.command)
                a.error = arg + " cannot follow " + a.command->option + ": one at a time";
            else
                a.command = command, a.command_value = argv[++i];
        } else if (arg == "--data") {
            if (i + 1 >= argc || !*argv[i + 1])
                a.error = "--data needs a folder";
            else
                a.data = argv[++i];
        } else if (arg == "--headless") {
            a.headless = true;
        } else if (arg == "--script") {
            if (i + 1 >= argc)
                a.error = "--script needs a file";
            else
                a.script = argv[++i];
        } else if (arg == "--size") {
            if (i + 1 >= argc)
                a.error = "--size needs WIDTHxHEIGHT in pixels, such as 1440x2560";
            else
                a.error = read_size(argv[++i], a.width, a.height);
        } else if (arg == "--help" || arg == "-h") {
            a.help = true;
        } else {
            a.error = "unknown argument " + shown_token(arg);
        }
        if (!a.error.empty()) break;  // the first problem is the one to tell
    }
    return a;
}

void usage(std::ostream& out, const program_def& def) {
    const std::string& name = def.name;
    const bool keeps_data = !def.data_name.empty();  // --data is taken all the same, and holds nothing
    out << "usage: " << name << " [--headless] [--script FILE] [--size WxH]" << (keeps_data ? " [--data DIR]" : "")
        << "\n";
    for (const program_command& c : def.commands)
        out << "       " << name << " [--data DIR] " << c.option << " " << c.value_name << "\n";
    out << "  --headless      run without a window; without --script it plays the built-in tour\n"
        << "                  and writes its screenshots\n"
        << "  --size WxH      the output in pixels: headless, what is drawn and shot (the canvas fits\n"
        << "                  it, at the scale that fills it); windowed, the first window size\n"
        << "  --script FILE   play scripted input: press X Y, move X Y, release, tap X Y, key CODE,\n"
        << "                  text STRING, wait N, shot FILE.png, dump FILE.json, quit (one a line)\n";
    if (keeps_data)
        out << "  --data DIR      keep the journal and settings in DIR (also TAROT_DATA_DIR); by default\n"
            << "                  the user's data folder in a window, and none (nothing kept) headless\n";
    for (const program_command& c : def.commands) {
        const std::string left = "  " + c.option + " " + c.value_name;
        out << left << (left.size() < 18 ? std::string(18 - left.size(), ' ') : "\n" + std::string(18, ' '))
            << c.help << "\n";
    }
}

// TAROT_COMPOSING=inline composes art as it is first drawn, as headless runs do: the browser tests ask
// for it so that their pictures do not depend on how soon the worker thread is done.
sdl::options::composing composing_from_environment() {
    using composing = sdl::options::composing;
    const char* v = std::getenv("TAROT_COMPOSING");
    if (!v || !*v) return composing::automatic;
    const std::string value = v;
    if (value == "inline") return composing::in_line;
    if (value == "background") return composing::in_background;
    throw std::runtime_error("TAROT_COMPOSING must be inline or background, not " + shown_token(value));
}

void save_shot(backend& gfx, const std::string& path) {
    gfx.save_screenshot(path);
    std::cout << "wrote " << path << "\n";
}

constexpr std::size_t manifest_lines_a_call = 24;

struct manifest_place {
    std::string manifest, assets, fonts;
};

// Both programs read one data folder: the showcase's art lies in it beside the app's.
manifest_place manifest_paths(const std::string& manifest, const std::string& compiled_share_dir) {
    const fs::path share = find_share_dir("tarot", compiled_share_dir);
    return {(share / "assets" / manifest).string(), (share / "assets").string(), (share / "fonts").string()};
}

// Start-up: the manifest read (in the browser a few lines a call; elsewhere it and the fonts were read ahead,
// see assets_ahead.hpp), the backend in four calls (SDL, the window, the renderer, the canvases), the fonts
// and sprites defined one a call, the runtime with the program's screens and its first screen placed, then the
// renderer's programs one a call. Each step takes what it needs with it: in the browser they run after
// run_program has returned.
std::vector<sdl::start_step> start_steps(sdl::program_parts& p, const program_def& def,
                                         const std::string& compiled_share_dir, const sdl::options& opts) {
    std::vector<sdl::start_step> steps;
    if (p.ahead)
        steps.emplace_back([&p] {
            p.assets = p.ahead->take_table();
            return true;
        });
    else
        steps.emplace_back(
            [&p, compiled_share_dir, manifest = def.manifest, reader = std::shared_ptr<manifest_reader>()]() mutable {
                if (!reader) {
                    const manifest_place m = manifest_paths(manifest, compiled_share_dir);
                    reader = std::make_shared<manifest_reader>(m.manifest, m.assets, m.fonts);
                }
                if (!reader->read(manifest_lines_a_call)) return false;
                p.assets = reader->take();
                return true;
            });
    steps.emplace_back([&p, o = opts]() mutable {
        if (p.gfx) return p.gfx->start_next();
        // The first sprite as large as the canvas is the backdrop that screens begin with.
        for (const auto& [id, d] : p.assets.sprites)
            if (d.width == o.canvas_w && d.height == o.canvas_h) {
                o.backdrop_id = id;
                o.backdrop = d;
                break;
            }
        p.gfx = std::make_unique<sdl::sdl_backend>(o, sdl::sdl_backend::in_parts);
        return false;
    });
    steps.emplace_back([&p, n = std::size_t{0}]() mutable {
        if (p.ahead && n < p.assets.fonts.size()) {
            const auto& [id, def] = p.assets.fonts[n];
            p.gfx->define_font(id, def, p.ahead->take_font(n));
            if (++n == p.assets.fonts.size()) p.ahead.reset();
            return false;
        }
        return !install_asset(p.assets, *p.gfx, n++);
    });
    steps.emplace_back([&p, setup = def.setup, first = def.first_screen] {
        p.r = std::make_unique<runtime>(*p.gfx);
        setup(*p.r, p.assets);
        p.r->begin(first);
        return true;
    });
    steps.emplace_back([&p] { return p.gfx->make_gpu_program(); });
    return steps;
}

}  // namespace

std::string find_share_dir(const std::string& name, const std::string& compiled_in) {
    std::vector<fs::path> candidates;
    if (char* base = SDL_GetBasePath()) {
        const fs::path exe_dir(base);
        SDL_free(base);
        candidates.push_back(exe_dir / ".." / "share" / name);
        candidates.push_back(exe_dir / "share" / name);
    }
    candidates.emplace_back(compiled_in);
    for (const auto& c : candidates)
        if (fs::is_directory(c / "assets")) return fs::weakly_canonical(c).string();
    return compiled_in;
}

int run_program(int argc, char** argv, const program_def& def, const std::string& compiled_share_dir) {
    // Before SDL starts, which would otherwise turn them into a quiet quit, and before any thread does.
    catch_stop_signals();
    const arguments args = parse_arguments(argc, argv, def.commands);
    if (args.help) {
        usage(std::cout, def);
        return 0;
    }
    if (!args.error.empty()) {
        std::cerr << def.name << ": " << args.error << "\n";
        usage(std::cerr, def);
        return 2;
    }
    try {
        check_clock_setting();
        if (args.command) {
            std::string folder = sdl::given_data_folder(args.data);
            if (folder.empty()) folder = sdl::user_data_folder(def.data_name);
            return args.command->run(folder, args.command_value);
        }
    } catch (const std::exception& e) {
        std::cerr << def.name << ": " << e.what() << "\n";
        return 1;
    }
    auto parts = std::make_unique<sdl::program_parts>();
#ifdef TAROT_WEB_PAGE
    const bool in_page = !args.headless && args.script.empty();  // start-up in the page's turns: see browser_host
#else
    const bool in_page = false;
#endif
    if (!in_page)
        parts->ahead = std::make_unique<sdl::assets_ahead>([m = manifest_paths(def.manifest, compiled_share_dir)] {
            return read_manifest(m.manifest, m.assets, m.fonts);
        });
    if (const std::string problem = args.headless ? "" : sdl::display_problem(); !problem.empty()) {
        std::cerr << def.name << ": " << problem << ". Run it headless:\n"
                  << "  " << def.name << " --headless                  plays the tour, screenshots to "
                  << def.tour_dir << "/\n"
                  << "  " << def.name << " --headless --script FILE    plays your own script\n";
        return 1;
    }
    const auto stopped = [&](int signal) {
        std::cerr << def.name << ": stopped by " << stop_signal_name(signal) << "\n";
        return 128 + signal;
    };
    try {
        // A script is read through once before anything starts, so that a bad line stops the run before
        // it plays; it is read again as it plays, a line at a time, so that its length costs no memory.
        // A pipe cannot be read twice: its lines are checked as they play.
        const bool scripted = !args.script.empty();
        const std::optional<std::size_t> commands = scripted ? check_script(args.script) : std::nullopt;
        if (const int signal = stop_signal()) return stopped(signal);
        const auto say_empty = [&] {
            std::cerr << def.name << ": " << shown_path(args.script) << " holds no commands\n";
        };
        if (commands == 0u) say_empty();
        const std::string shot_dir = scripted || !args.headless ? "" : def.tour_dir;
        storage() = sdl::choose_storage(args.data, args.headless, def.data_name);
        // A repeatable run (a replay, a page compared with one) keeps decorative motion still too, so that
        // its pictures repeat.
        set_ambient_motion(!args.headless && !reduced_motion() && !random_is_fixed());
#ifdef TAROT_WEB_PAGE
        sdl::page::keep_data_in_page();
#endif

        sdl::options opts;
        opts.headless = args.headless;
        opts.title = def.title;
        opts.canvas_w = def.canvas_w;
        opts.canvas_h = def.canvas_h;
        opts.output_w = args.width;
        opts.output_h = args.height;
        opts.art = composing_from_environment();
        std::vector<sdl::start_step> steps = start_steps(*parts, def, compiled_share_dir, opts);
#ifdef TAROT_WEB_PAGE
        if (!args.headless && !scripted) {
            sdl::browser::run(std::move(parts), std::move(steps), def.name, def.canvas_w, def.canvas_h);
            return 0;
        }
#endif
        for (const sdl::start_step& step : steps)
            while (!step()) {
            }
        sdl::sdl_backend& gfx = *parts->gfx;
        runtime& r = *parts->r;
        r.do_work(std::numeric_limits<double>::infinity());

        const auto place = [&](const std::string& file) {
            return shot_dir.empty() ? file : (fs::path(shot_dir) / file).string();
        };
        script_player player(
            r, [&](const std::string& file) { save_shot(gfx, place(file)); },
            [&](const std::string& file) {
                write_dump(r, place(file));
                std::cout << "wrote " << place(file) << "\n";
            });
        if (scripted) {
            const std::size_t played =
                each_script_command(args.script, [&](const script_command& c) { return player.play(c); });
            if (!commands && played == 0 && stop_signal() == 0) say_empty();
        } else if (args.headless) {
            for (const script_command& c : parse_script(def.tour))
                if (!player.play(c)) break;
        }
        if (const int signal = stop_signal()) return stopped(signal);
        if (args.headless) return 0;
        sdl::run_window_loop(r);
        if (const int signal = stop_signal()) return stopped(signal);
        return 0;
    } catch (const script_error& e) {
        if (const int signal = stop_signal()) return stopped(signal);
        std::cerr << def.name << ": " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        if (const int signal = stop_signal()) return stopped(signal);  // a write it cut short, say
        std::cerr << def.name << ": " << e.what() << "\n";
        return 1;
    }
}

}  // namespace platform
