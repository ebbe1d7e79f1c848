#include "platform/program.hpp"

#include "platform/dump.hpp"
#include "platform/script.hpp"
#include "platform/sdl_backend.hpp"
#include "window_loop.hpp"

#ifdef TAROT_WEB_PAGE
#include "browser_host.hpp"
#endif

#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

namespace platform {
namespace fs = std::filesystem;

namespace {

struct arguments {
    bool headless = false;
    std::string script;
    int width = 0, height = 0;  // --size
    bool help = false;
    std::string error;
};

// "WxH" with both sides whole numbers from 1 to 16384.
bool read_size(const std::string& text, int& w, int& h) {
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    const auto side = [](const std::string& t, int& v) {
        if (t.size() > 5 || t.find_first_not_of("0123456789") != std::string::npos) return false;
        v = std::stoi(t);
        return v >= 1 && v <= 16384;
    };
    return side(text.substr(0, x), w) && side(text.substr(x + 1), h);
}

arguments parse_arguments(int argc, char** argv) {
    arguments a;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--headless") {
            a.headless = true;
        } else if (arg == "--script") {
            if (i + 1 >= argc)
                a.error = "--script needs a file";
            else
                a.script = argv[++i];
        } else if (arg == "--size") {
            if (i + 1 >= argc || !read_size(argv[i + 1], a.width, a.height))
                a.error = "--size needs WIDTHxHEIGHT in pixels, each from 1 to 16384, such as 1440x2560";
            else
                ++i;
        } else if (arg == "--help" || arg == "-h") {
            a.help = true;
        } else {
            a.error = "unknown argument '" + arg + "'";
        }
        if (!a.error.empty()) break;  // the first problem is the one to tell
    }
    return a;
}

void usage(const std::string& name) {
    std::cout << "usage: " << name << " [--headless] [--script FILE] [--size WxH]\n"
              << "  --headless      run without a window; without --script it plays the built-in tour\n"
              << "                  and writes its screenshots\n"
              << "  --size WxH      the output in pixels: headless, what is drawn and shot (the canvas fits\n"
              << "                  it, at the scale that fills it); windowed, the first window size\n"
              << "  --script FILE   play scripted input: press X Y, move X Y, release, tap X Y, key CODE,\n"
              << "                  text STRING, wait N, shot FILE.png, dump FILE.json, quit (one a line)\n";
}

void save_shot(backend& gfx, const std::string& path) {
    const fs::path p(path);
    std::error_code failed;
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), failed);
    if (failed) throw std::runtime_error("cannot write screenshot " + path + ": " + failed.message());
    gfx.save_screenshot(path);
    std::cout << "wrote " << path << "\n";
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
    const arguments args = parse_arguments(argc, argv);
    if (args.help) {
        usage(def.name);
        return 0;
    }
    if (!args.error.empty()) {
        std::cerr << def.name << ": " << args.error << "\n";
        usage(def.name);
        return 2;
    }
    if (!args.headless && !sdl::display_available()) {
        std::cerr << def.name << ": no display found. Run it headless:\n"
                  << "  " << def.name << " --headless                  plays the tour, screenshots to "
                  << def.tour_dir << "/\n"
                  << "  " << def.name << " --headless --script FILE    plays your own script\n";
        return 1;
    }
    try {
        std::vector<script_command> script;
        std::string shot_dir;
        if (!args.script.empty()) {
            script = read_script(args.script);
        } else if (args.headless) {
            script = parse_script(def.tour);
            shot_dir = def.tour_dir;
        }

        // Both programs read one data folder: the showcase's art lies in it beside the app's.
        const std::string share = find_share_dir("tarot", compiled_share_dir);
        const asset_table assets =
            read_manifest((fs::path(share) / "assets" / def.manifest).string(),
                          (fs::path(share) / "assets").string(), (fs::path(share) / "fonts").string());

        sdl::options opts;
        opts.headless = args.headless;
        opts.title = def.title;
        opts.canvas_w = def.canvas_w;
        opts.canvas_h = def.canvas_h;
        opts.output_w = args.width;
        opts.output_h = args.height;
        // On the heap: in the browser they outlive this call, which returns to the page's frame loop.
        auto gfx_owner = std::make_unique<sdl::sdl_backend>(opts);
        sdl::sdl_backend& gfx = *gfx_owner;
        install_assets(assets, gfx);

        auto r_owner = std::make_unique<runtime>(gfx);
        runtime& r = *r_owner;
        def.setup(r, assets);
        r.start(def.first_screen);

        if (!script.empty()) {
            auto place = [&](const std::string& file) {
                return shot_dir.empty() ? file : (fs::path(shot_dir) / file).string();
            };
            play_script(
                r, script, [&](const std::string& file) { save_shot(gfx, place(file)); },
                [&](const std::string& file) {
                    write_dump(r, place(file));
                    std::cout << "wrote " << place(file) << "\n";
                });
            if (args.headless) return 0;
        }
#ifdef TAROT_WEB_PAGE
        if (!args.headless) sdl::browser::run(std::move(r_owner), std::move(gfx_owner));
#else
        if (!args.headless) sdl::run_window_loop(r);
#endif
        return 0;
    } catch (const script_error& e) {
        std::cerr << def.name << ": " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << def.name << ": " << e.what() << "\n";
        return 1;
    }
}

}  // namespace platform
