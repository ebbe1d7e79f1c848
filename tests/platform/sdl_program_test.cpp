// The programs' entry point given bad input at its edges: each case ends with a message on stderr that
// names what is wrong, and a non-zero exit, never a crash. Played in-process through run_program, with
// a share folder of its own.
#include "platform/program.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const std::string build_share = TAROT_SHARE_DIR;

// Sets or clears environment variables for one scope.
class scoped_env {
public:
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~scoped_env() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class program_edges : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("sdl_program_test_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "share" / "assets");
        fs::create_directories(dir / "share" / "fonts");
        fs::copy_file(build_share + "/fonts/EBGaramond12-Regular.otf",
                      dir / "share/fonts/EBGaramond12-Regular.otf");
        write("share/assets/dot.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 4 4'><rect width='4' height='4' "
              "fill='#fff'/></svg>");
        write("share/assets/manifest.txt",
              "font 0 f_norm EBGaramond12-Regular.otf 30\nsprite 9 dot 40 40 20 20\nsvg dot.svg\n");
        write("ok.txt", "wait 2\nshot " + (dir / "ok.png").string() + "\nquit\n");
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }

    struct outcome {
        int code;
        std::string err;
    };
    outcome run(std::vector<std::string> args) {
        platform::program_def def;
        def.name = "tarot";
        def.title = "test";
        def.manifest = "manifest.txt";
        def.first_screen = "r_only";
        def.canvas_w = 72;
        def.canvas_h = 128;
        def.setup = [](platform::runtime& r, const platform::asset_table&) { r.add_screen("r_only", [] {}); };
        def.tour = "wait 1\n";
        def.tour_dir = (dir / "tour").string();
        args.insert(args.begin(), "tarot");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        ::testing::internal::CaptureStderr();
        const int code =
            platform::run_program(static_cast<int>(argv.size()), argv.data(), def, (dir / "share").string());
        return {code, ::testing::internal::GetCapturedStderr()};
    }

    fs::path dir;
};

TEST_F(program_edges, a_good_run_exits_zero) {
    const outcome o = run({"--headless", "--script", (dir / "ok.txt").string(), "--size", "144x256"});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_TRUE(fs::is_regular_file(dir / "ok.png"));
}

TEST_F(program_edges, bad_input_names_the_problem_and_exits_non_zero) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "under node the program's stdout and stderr are node's own, which GoogleTest cannot capture";
#endif
    struct bad_case {
        const char* what;
        std::function<std::vector<std::string>()> args;
        std::string says;  // a part of the message
    };
    const std::string ok = (dir / "ok.txt").string();
    const std::vector<bad_case> cases = {
        {"an unknown option",
         [&] {
             return std::vector<std::string>{"--headless", "--frobnicate"};
         },
         "unknown argument '--frobnicate'"},
        {"--script without its file",
         [&] {
             return std::vector<std::string>{"--headless", "--script"};
         },
         "--script needs a file"},
        {"a size that is no size",
         [&] {
             return std::vector<std::string>{"--headless", "--size", "wide"};
         },
         "--size needs WIDTHxHEIGHT"},
        {"a size of nothing",
         [&] {
             return std::vector<std::string>{"--headless", "--size", "0x100"};
         },
         "--size needs WIDTHxHEIGHT"},
        {"a missing script file",
         [&] {
             return std::vector<std::string>{"--headless", "--script", (dir / "nowhere.txt").string()};
         },
         "cannot read script " + (dir / "nowhere.txt").string()},
        {"a malformed script line",
         [&] {
             return std::vector<std::string>{"--headless", "--script", write("bad.txt", "wait 1\ntap 10\nquit\n")};
         },
         "bad.txt: line 2"},
        {"a missing manifest",
         [&] {
             fs::remove(dir / "share/assets/manifest.txt");
             return std::vector<std::string>{"--headless", "--script", ok};
         },
         "manifest.txt"},
        {"a missing picture",
         [&] {
             fs::remove(dir / "share/assets/dot.svg");
             return std::vector<std::string>{"--headless", "--script", ok};
         },
         "dot.svg"},
        {"a picture that is no SVG",
         [&] {
             write("share/assets/dot.svg", "not a picture at all");
             return std::vector<std::string>{"--headless", "--script", ok};
         },
         "dot.svg"},
        {"a missing font",
         [&] {
             fs::remove(dir / "share/fonts/EBGaramond12-Regular.otf");
             return std::vector<std::string>{"--headless", "--script", ok};
         },
         "EBGaramond12-Regular.otf"},
        {"a font that is no font",
         [&] {
             write("share/fonts/EBGaramond12-Regular.otf", "not a font either");
             return std::vector<std::string>{"--headless", "--script", ok};
         },
         "EBGaramond12-Regular.otf"},
        {"a shot that cannot be written",
         [&] {
             return std::vector<std::string>{"--headless", "--script",
                                             write("shot.txt", "shot " + ok + "/inside/a/file.png\n")};
         },
         "cannot write screenshot " + ok + "/inside/a/file.png"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();  // each case spoils a fresh copy of the folder
        SetUp();
        const outcome o = run(c.args());
        EXPECT_NE(o.code, 0);
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        EXPECT_EQ(o.err.rfind("tarot: ", 0), 0u) << o.err;
    }
}

TEST_F(program_edges, no_display_without_headless_says_how_to_run_headless) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "under node the program's stdout and stderr are node's own, which GoogleTest cannot capture";
#endif
    scoped_env env;
    env.set("SDL_VIDEODRIVER", nullptr);
    env.set("DISPLAY", nullptr);
    env.set("WAYLAND_DISPLAY", nullptr);
    const outcome o = run({"--script", (dir / "ok.txt").string()});
    EXPECT_NE(o.code, 0);
    EXPECT_NE(o.err.find("no display"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("--headless"), std::string::npos) << o.err;
}

}  // namespace
