// The programs' entry point given bad input at its edges: each case ends with a message on stderr that
// names what is wrong, and a non-zero exit, never a crash. Played in-process through run_program, with
// a share folder of its own.
#include "platform/program.hpp"
#include "platform/storage.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// Set only when the compiler defines __SANITIZE_ADDRESS__, so other builds never refer to the leak
// checker's header or types. The display test below tests this macro.
#define TAROT_TEST_LSAN 1
#endif

namespace {

namespace fs = std::filesystem;

// The build passes this path in. SetUp copies the font out of it, and the programs under test are
// given the temporary share folder instead, so spoiling files there leaves this one whole.
const std::string build_share = TAROT_SHARE_DIR;

// Sets or clears environment variables for one scope.
class scoped_env {
public:
    // Saves the present value, then changes it; a null value clears the variable. Calling it twice
    // for one name is fine, as each call adds its own entry to undo.
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        // The old value is copied into a string because setenv or unsetenv may invalidate what
        // getenv returned. An empty optional means the variable was unset, which differs from set
        // to an empty string.
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Undoes the changes newest first, so a name set several times ends on its oldest value. If X
    // was "a" and is set to "b" then "c", the entries are "a", "b"; undoing restores "b", then
    // "a". Going forwards would leave "b".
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

// Gives each test a folder with a small working set of assets and a script that succeeds, so a
// test has to spoil just one thing. SetUp and TearDown can be repeated within a test, and the
// table of bad input relies on that.
class program_edges : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps tests running in parallel processes apart, and the test's name
        // keeps those within one process apart. The path stays the same when a test calls SetUp
        // again, so paths taken earlier remain valid.
        dir = fs::temp_directory_path() / ("sdl_program_test_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "share" / "assets");
        fs::create_directories(dir / "share" / "fonts");
        // Without an overwrite option copy_file throws if the target exists, so SetUp needs the
        // old folder gone first. A real copy, not a link, lets a case overwrite the font without
        // touching the build's own.
        fs::copy_file(build_share + "/fonts/EBGaramond12-Regular.otf",
                      dir / "share/fonts/EBGaramond12-Regular.otf");
        write("share/assets/dot.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 4 4'><rect width='4' height='4' "
              "fill='#fff'/></svg>");
        // Names both the font and the picture made above, so removing or spoiling either one must
        // stop the run.
        write("share/assets/manifest.txt",
              "font 0 f_norm EBGaramond12-Regular.otf 30\nsprite 9 dot 40 40 20 20\nsvg dot.svg\n");
        // The shot goes to an absolute path inside the folder. Tests then take the presence of
        // ok.png as the sign that the script played, and its absence as the sign that the run
        // stopped before it.
        write("ok.txt", "wait 2\nshot " + (dir / "ok.png").string() + "\nquit\n");
    }
    // Removes symbolic links themselves and not what they point to, which matters for the links to
    // /dev/full. A folder already gone is no error.
    void TearDown() override { fs::remove_all(dir); }

    // Replaces any earlier text and returns the full path, ready to use as an argument. The folder
    // part of the name must exist already, since a stream creates none.
    std::string write(const std::string& name, const std::string& text) {
        // The unnamed stream closes at the end of this statement, so the text is in the file
        // before the path is returned. The string's length decides how much is written, so NUL
        // bytes inside it go out too.
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }

    // The order of the fields matters: run fills them by position, with the error text before the
    // output.
    struct outcome {
        int code;
        std::string err;
        std::string out;
    };
    // Calls the program's entry point as a shell would, but in this process, and collects the exit
    // code and both streams. The arguments come by value because the program's name is put in
    // front and argv needs writable characters.
    outcome run(std::vector<std::string> args) {
        platform::program_def def;
        def.name = "tarot";
        def.title = "test";
        def.manifest = "manifest.txt";
        def.first_screen = "r_only";
        def.canvas_w = 72;
        def.canvas_h = 128;
        // Registers an empty screen under the same name as first_screen, so the program has a
        // screen to start on.
        def.setup = [](platform::runtime& r, const platform::asset_table&) { r.add_screen("r_only", [] {}); };
        def.tour = "wait 1\n";
        def.tour_dir = (dir / "tour").string();
        // Empty unless the test fills the member before calling run.
        def.commands = commands;
        args.insert(args.begin(), "tarot");
        std::vector<char*> argv;
        // These pointers lead into the strings of args, so args must not grow or change from here
        // until run_program returns. That is why the program's name is inserted first.
        for (auto& a : args) argv.push_back(a.data());
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        const int code =
            platform::run_program(static_cast<int>(argv.size()), argv.data(), def, (dir / "share").string());
        // Fetching the text also ends the capture and restores the stream, so both must be fetched
        // before another run can start capturing.
        std::string out = ::testing::internal::GetCapturedStdout();
        return {code, ::testing::internal::GetCapturedStderr(), std::move(out)};
    }

    fs::path dir;
    std::vector<platform::program_command> commands;  // the program's own, for run
};

TEST_F(program_edges, a_good_run_exits_zero) {
    // The size is twice the 72x128 canvas on each side. This is the baseline for the failing
    // cases: the same script and assets, unspoiled, must succeed.
    const outcome o = run({"--headless", "--script", (dir / "ok.txt").string(), "--size", "144x256"});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_TRUE(fs::is_regular_file(dir / "ok.png"));
}

TEST_F(program_edges, an_unknown_way_of_composing_is_named_and_stops_the_run) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "under node the program's stdout and stderr are node's own, which GoogleTest cannot capture";
#endif
    scoped_env env;
    env.set("TAROT_COMPOSING", "sideways");
    const outcome o = run({"--headless", "--script", (dir / "ok.txt").string()});
    // A bad environment setting exits with 1, whereas a bad argument exits with 2.
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.err.find("TAROT_COMPOSING must be inline or background, not 'sideways'"), std::string::npos)
        << o.err;
    EXPECT_FALSE(fs::exists(dir / "ok.png"));
}

TEST_F(program_edges, bad_input_names_the_problem_and_exits_non_zero) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "under node the program's stdout and stderr are node's own, which GoogleTest cannot capture";
#endif
    // One row of the table: how to prepare the folder and arguments, and what the program must
    // answer.
    struct bad_case {
        const char* what;
        // A function, not a ready list, because many cases write or remove files. It has to run
        // after the folder is renewed, or the renewal would undo its work.
        std::function<std::vector<std::string>()> args;
        std::string says;  // a part of the message
        int code = 2;      // 2 for what the user typed or scripted, 1 for what the run met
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
             // Has the right form but no width, so checking the form alone would accept it.
             return std::vector<std::string>{"--headless", "--size", "0x100"};
         },
         "--size needs WIDTHxHEIGHT"},
        {"a bad size is echoed",
         [&] {
             return std::vector<std::string>{"--headless", "--size", "abc"};
         },
         "such as 1440x2560, not 'abc'"},
        {"a size no render target can hold",
         [&] {
             return std::vector<std::string>{"--headless", "--size", "16384x16384"};
         },
         "--size '16384x16384' is too large"},
        {"a side no render target can hold",
         [&] {
             // The area is just 163,850 pixels, against 268,435,456 in the case before, so a limit
             // on area alone would not catch it. The side has to be checked too.
             return std::vector<std::string>{"--headless", "--size", "16385x10"};
         },
         "--size '16385x10' is too large"},
        {"a long argument is shown cut short",
         [&] {
             return std::vector<std::string>{"--headless", std::string(100000, 'z')};
         },
         "zzz…' (100000 bytes)"},
        {"a script that is a folder",
         [&] {
             return std::vector<std::string>{"--headless", "--script", dir.string()};
         },
         "cannot read script " + dir.string() + ": Is a directory"},
        {"a control byte in a shot's name",
         [&] {
             // The explicit length of 15 keeps the bytes after the NUL. Built from the bare
             // literal, the string would end at "shot nul" and hold no control byte.
             return std::vector<std::string>{"--headless", "--script",
                                             write("nul.txt", std::string("shot nul\0x.png\n", 15))};
         },
         "nul.txt: line 1: shot needs a file name without control characters"},
        {"a line longer than any command",
         [&] {
             // 1 << 20 is 1,048,576 bytes with no line break, 256 times the 4096 the message
             // names.
             return std::vector<std::string>{"--headless", "--script",
                                             write("long.txt", std::string(1 << 20, 'w'))};
         },
         "long.txt: line 1: longer than 4096 bytes"},
        {"a size too large to be written as one",
         [&] {
             // The form is right, so the answer must be that the size is too large and not the
             // hint about WIDTHxHEIGHT.
             return std::vector<std::string>{"--headless", "--size", "100000x1"};
         },
         "--size '100000x1' is too large"},
        {"a NUL in a command word is shown, not the end of the message",
         [&] {
             // Eight bytes, counting the NUL. The expected text shows it as the four characters
             // \x00; a message handled as a C string would stop after "wa".
             return std::vector<std::string>{"--headless", "--script",
                                             write("nul_word.txt", std::string("wa\0it 1\n", 8))};
         },
         "nul_word.txt: line 1: unknown command 'wa\\x00it'"},
        {"a number too large for any coordinate",
         [&] {
             // The largest double is about 1.8e308, so 1e400 is a well-formed number that cannot
             // be held. The message must say which coordinate it was.
             return std::vector<std::string>{"--headless", "--script", write("far.txt", "tap 1e400 5\n")};
         },
         "far.txt: line 1: tap X '1e400' is out of range"},
        {"a count that is not in decimal digits",
         [&] {
             // Read as hexadecimal this would be 16, and read up to the first non-digit it would
             // be 0. Neither is accepted.
             return std::vector<std::string>{"--headless", "--script", write("hex.txt", "wait 0x10\n")};
         },
         "hex.txt: line 1: wait needs a whole number in decimal digits"},
        {"a missing script file",
         [&] {
             return std::vector<std::string>{"--headless", "--script", (dir / "nowhere.txt").string()};
         },
         "cannot read script " + (dir / "nowhere.txt").string()},
        {"a malformed script line",
         [&] {
             // The first line is valid and the second lacks a coordinate, so the message shows
             // that lines are counted from 1 and the faulty one is named.
             return std::vector<std::string>{"--headless", "--script", write("bad.txt", "wait 1\ntap 10\nquit\n")};
         },
         "bad.txt: line 2"},
        {"a missing manifest",
         [&] {
             fs::remove(dir / "share/assets/manifest.txt");
             return std::vector<std::string>{"--headless", "--script", ok};
         },
         "manifest.txt", 1},
        {"a missing picture",
         [&] {
             fs::remove(dir / "share/assets/dot.svg");
             return std::vector<std::string>{"--headless", "--script", ok};
         },
         "dot.svg", 1},
        {"a picture that is no SVG",
         [&] {
             // The file is there and readable, unlike in the case before, so this reaches the
             // parsing of the picture; the message must still name the file.
             write("share/assets/dot.svg", "not a picture at all");
             return std::vector<std::string>{"--headless", "--script", ok};
         },
         "dot.svg", 1},
        {"a missing font",
         [&] {
             fs::remove(dir / "share/fonts/EBGaramond12-Regular.otf");
             return std::vector<std::string>{"--headless", "--script", ok};
         },
         "EBGaramond12-Regular.otf", 1},
        {"a font that is no font",
         [&] {
             write("share/fonts/EBGaramond12-Regular.otf", "not a font either");
             return std::vector<std::string>{"--headless", "--script", ok};
         },
         "EBGaramond12-Regular.otf", 1},
        {"a long path that cannot be written is shown by its two ends",
         [&] {
             std::string deep = ok;
             // Adds 15 times 201 bytes, 3015 in all. That is long enough to need shortening, yet
             // leaves room under the 4096-byte line limit for an ordinary temporary folder. The
             // path leads through ok.txt, a regular file, so it cannot be written.
             for (int i = 0; i < 15; ++i) deep += "/" + std::string(200, 'd');
             return std::vector<std::string>{"--headless", "--script",
                                             write("deep.txt", "shot " + deep + "/x.png\n")};
         },
         std::string(70, 'd') + "/x.png (", 1},
        {"a shot that cannot be written",
         [&] {
             // ok.txt is a regular file, so no folder can exist beneath it and the system answers
             // "Not a directory".
             return std::vector<std::string>{"--headless", "--script",
                                             write("shot.txt", "shot " + ok + "/inside/a/file.png\n")};
         },
         "cannot write " + ok + "/inside/a/file.png: Not a directory", 1},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.what);
        // The order counts: SetUp's font copy would throw if the old folder were still there.
        // GoogleTest's own TearDown clears up after the last case.
        TearDown();  // each case spoils a fresh copy of the folder
        SetUp();
        const outcome o = run(c.args());
        EXPECT_EQ(o.code, c.code);
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err.substr(0, 300);
        // Searching backwards from position 0 can match at the very start only, so this checks
        // that the text begins with the program's name.
        EXPECT_EQ(o.err.rfind("tarot: ", 0), 0u) << o.err.substr(0, 300);
        // The limit also has to hold for the usage text, which a mistake can bring with it. The
        // inputs it guards against run to 100,000 bytes and more.
        EXPECT_LT(o.err.size(), 1200u) << "no message echoes a long token whole";
        EXPECT_EQ(o.out, "") << "standard output carries only what was asked for";
    }
}

TEST_F(program_edges, usage_goes_to_stderr_on_a_mistake_and_to_stdout_when_asked) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "under node the program's stdout and stderr are node's own, which GoogleTest cannot capture";
#endif
    const outcome wrong = run({"--headless", "--size", "abc"});
    EXPECT_NE(wrong.err.find("usage: tarot"), std::string::npos);
    const outcome asked = run({"--help"});
    EXPECT_EQ(asked.code, 0);
    // When asked for, the usage must be the first thing printed. After a mistake it is merely
    // somewhere in the text, since the message naming the problem comes first.
    EXPECT_EQ(asked.out.rfind("usage: tarot", 0), 0u);
    EXPECT_EQ(asked.err, "");
}

TEST_F(program_edges, a_script_of_nothing_runs_and_says_so) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "under node the program's stdout and stderr are node's own, which GoogleTest cannot capture";
#endif
    // An empty file, one with just a comment and a blank line, and one with just a byte-order mark
    // and a line break.
    for (const char* text : {"", "# only a comment\n\n", "\xEF\xBB\xBF\n"}) {
        SCOPED_TRACE(text);
        const outcome o = run({"--headless", "--script", write("nothing.txt", text)});
        // A script without commands earns a notice, not a failure.
        EXPECT_EQ(o.code, 0);
        EXPECT_NE(o.err.find("nothing.txt holds no commands"), std::string::npos) << o.err;
    }
    // A byte-order mark before the first command is no part of it.
    const outcome o = run({"--headless", "--script",
                           write("bom.txt", "\xEF\xBB\xBFwait 1\ndump " + (dir / "bom.json").string() + "\n")});
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_TRUE(fs::is_regular_file(dir / "bom.json"));
}

// Every failed write exits 1 with the file and the system's reason, claims nothing on stdout, and leaves
// no file of its own behind.
TEST_F(program_edges, a_failed_write_names_the_file_and_the_reason) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "node's file system gives its own reasons, not the C library's";
#endif
    // /dev/full can be opened, but writing to it fails for lack of space. The links give it names
    // with the right endings inside the test's folder.
    fs::create_symlink("/dev/full", dir / "full.png");
    fs::create_symlink("/dev/full", dir / "full.json");
    write("a_file", "");
    fs::create_directories(dir / "taken.png");
    const struct {
        const char* what;
        std::string command;
        std::string path;
        const char* reason;
    } cases[] = {
        {"a shot to a full disk", "shot", (dir / "full.png").string(), "No space left on device"},
        {"a dump to a full disk", "dump", (dir / "full.json").string(), "No space left on device"},
        {"a shot under a file", "shot", (dir / "a_file/x.png").string(), "Not a directory"},
        {"a dump under a file", "dump", (dir / "a_file/x.json").string(), "Not a directory"},
        {"a shot where a folder is", "shot", (dir / "taken.png").string(), "Is a directory"},
    };
    // Counted once the links, the file and the folder are in place: with share and ok.txt that
    // makes six entries. Subfolders are not entered.
    const auto before = std::distance(fs::directory_iterator(dir), fs::directory_iterator());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const outcome o =
            run({"--headless", "--script", write("w.txt", "wait 1\n" + c.command + " " + c.path + "\n")});
        EXPECT_EQ(o.code, 1);
        EXPECT_NE(o.err.find("cannot write " + c.path + ": " + c.reason), std::string::npos) << o.err;
        // A shot that succeeds prints "wrote" and its path, so the word must not appear after a
        // failure.
        EXPECT_EQ(o.out.find("wrote"), std::string::npos) << o.out;
        // The script is the test's own file and was not there for the first count, so it goes
        // before the second.
        fs::remove(dir / "w.txt");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), before)
            << "a file was left behind";
    }
}

TEST_F(program_edges, a_write_into_a_read_only_folder_is_denied_by_name) {
    // Root is not held back by permission bits, so the shot would succeed and the test would fail
    // for no fault of the program.
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders, so there is nothing to deny";
    fs::create_directories(dir / "locked");
    // Reading and searching stay allowed, so the folder can be reached; creating a file in it is
    // what fails.
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const std::string shot = (dir / "locked/x.png").string();
    const outcome o = run({"--headless", "--script", write("w.txt", "shot " + shot + "\n")});
    // Restored before any check, so that TearDown can empty the folder even if the program did
    // manage to write into it.
    fs::permissions(dir / "locked", fs::perms::owner_all);
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.err.find("cannot write " + shot + ": Permission denied"), std::string::npos) << o.err;
}

// A shot replaces the file in one step: the old file is left as it was, not written over in place, and
// the new one is complete, with no temporary file beside it.
TEST_F(program_edges, a_shot_replaces_its_file_whole) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "node's file system, as emscripten sees it, has no hard links";
#endif
    const fs::path shot = dir / "out" / "shot.png";
    fs::create_directories(shot.parent_path());
    write("out/shot.png", "the old picture");
    // A second name for the same old file. Writing in place would change what old_name shows,
    // while renaming a new file over shot.png leaves it holding the old text.
    fs::create_hard_link(shot, dir / "old_name");
    const outcome o = run({"--headless", "--script", write("w.txt", "wait 1\nshot " + shot.string() + "\n")});
    // Stops the test on failure, since the checks below read the picture this run should have
    // written.
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_EQ(o.out, "wrote " + shot.string() + "\n");
    std::ifstream old(dir / "old_name");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), "the old picture");
    std::ifstream in(shot, std::ios::binary);
    const std::string png(std::istreambuf_iterator<char>(in), {});
    // Must come before the checks below: with fewer than 8 bytes, size() - 8 would wrap round and
    // substr would throw.
    ASSERT_GT(png.size(), 20u);
    // A PNG starts with one non-text byte, so its letters are at positions 1 to 3.
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // The closing chunk ends with its four-letter type and a four-byte checksum, so the type
    // begins 8 bytes from the end. A file cut short would not have it there.
    EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND") << "the picture ends where a PNG ends";
    // The folder was made for this test and old_name lies outside it, so the one entry is the shot
    // itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(shot.parent_path()), fs::directory_iterator()), 1);
}

// A display named that no server answers must not leave the program running with no window: SDL would
// fall back to its offscreen driver.
TEST_F(program_edges, no_display_without_headless_says_how_to_run_headless) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "under node the program's stdout and stderr are node's own, which GoogleTest cannot capture";
#endif
    int unused = 100;  // an X display number that no server listens on
    // Either a socket or a lock file marks a number as taken, so both must be absent.
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(unused)) ||
           fs::exists("/tmp/.X" + std::to_string(unused) + "-lock"))
        ++unused;
    const std::string x = ":" + std::to_string(unused);
    struct row {
        const char *display, *wayland, *said;
    };
    // Kept in a named string because the rows store bare pointers into it and into x; both have to
    // outlive the loop.
    const std::string x_said = "cannot open the display '" + x + "'";
    const row rows[] = {
        {nullptr, nullptr, "no display found"},
        {x.c_str(), nullptr, x_said.c_str()},
        {nullptr, "tarot-no-such-wayland", "cannot open the display 'tarot-no-such-wayland'"},
    };
    for (const row& r : rows) {
        // Declared inside the loop, so each row's settings are undone before the next row starts.
        scoped_env env;
        // A driver chosen in the surrounding environment could bypass the display variables this
        // test is about.
        env.set("SDL_VIDEODRIVER", nullptr);
        env.set("DISPLAY", r.display);
        env.set("WAYLAND_DISPLAY", r.wayland);
#ifdef TAROT_TEST_LSAN
        // Trying the display starts D-Bus under SDL's video, whose library keeps what it allocated to the end.
        const __lsan::ScopedDisabler system_libraries_leak;
#endif
        const outcome o = run({"--script", (dir / "ok.txt").string()});
        EXPECT_EQ(o.code, 1) << r.said;
        EXPECT_NE(o.err.find(r.said), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("--headless"), std::string::npos) << o.err;
        EXPECT_FALSE(fs::exists(dir / "ok.png")) << "nothing played";
    }
}

// The data folder: --data, else TAROT_DATA_DIR, else none headless; storage calls in line headless.
TEST_F(program_edges, the_data_folder_comes_from_the_option_or_the_environment) {
    scoped_env env;
    env.set("TAROT_DATA_DIR", nullptr);
    const std::string ok = (dir / "ok.txt").string();
    const struct {
        std::vector<std::string> args;
        const char* env;
        std::string folder;
    } cases[] = {
        {{"--headless", "--script", ok}, nullptr, ""},
        {{"--headless", "--script", ok}, "/from/env", "/from/env"},
        {{"--headless", "--data", "/given", "--script", ok}, "/from/env", "/given"},
    };
    // The three rows check the order of precedence: nothing set, the environment alone, then the
    // option against the environment.
    for (const auto& c : cases) {
        env.set("TAROT_DATA_DIR", c.env);
        // The settings outlast a run, so both fields are first given values that no row expects. A
        // run that left either untouched would fail the checks below.
        platform::storage() = {"stale", false};
        EXPECT_EQ(run(c.args).code, 0);
        EXPECT_EQ(platform::storage().folder, c.folder);
        EXPECT_TRUE(platform::storage().in_line);
    }
    // Later tests in the same process would otherwise start with this test's last folder.
    platform::storage() = {};
}

// A program's own command runs instead of the program, on the data folder, and its status is the exit's.
TEST_F(program_edges, a_command_runs_on_the_data_folder_and_gives_the_exit_status) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "under node the program's stdout and stderr are node's own, which GoogleTest cannot capture";
#endif
    std::vector<std::pair<std::string, std::string>> calls;
    // The command notes what it was called with, so the test can see both that it ran and what it
    // received. It holds a reference to calls, so run must not be used with it after this test's
    // body ends.
    commands = {
        {"--export-thing", "FILE", "writes the thing", [&](const std::string& folder, const std::string& v) {
             calls.emplace_back(folder, v);
             // Differs from 0, 1 and 2, the codes the program gives of its own accord in these
             // tests, so a 3 can only have come from the command.
             return 3;
         }}};
    EXPECT_EQ(run({"--data", "/d", "--export-thing", "out.json"}).code, 3);
    EXPECT_EQ(calls, (std::vector<std::pair<std::string, std::string>>{{"/d", "out.json"}}));
    const struct {
        std::vector<std::string> args;
        const char* says;
    } bad[] = {
        {{"--export-thing"}, "--export-thing needs FILE"},
        {{"--data"}, "--data needs a folder"},
        {{"--data", "/d", "--export-thing", "a", "--export-thing", "b"}, "one at a time"},
    };
    for (const auto& c : bad) {
        const outcome o = run(c.args);
        EXPECT_EQ(o.code, 2);
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    }
    // Still the one call from the good run: none of the bad command lines reached the command, not
    // even the last, whose first request was complete.
    EXPECT_EQ(calls.size(), 1u);
    // The help text includes the program's own commands, with the description on a line of its own
    // below the option.
    EXPECT_NE(run({"--help"}).out.find("--export-thing FILE\n                  writes the thing"),
              std::string::npos);
}

TEST_F(program_edges, a_clock_setting_that_is_no_time_stops_the_run) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "under node the program's stdout and stderr are node's own, which GoogleTest cannot capture";
#endif
    // Restores the variable on leaving, which covers the early return that GTEST_SKIP makes below.
    scoped_env env;
    env.set("TAROT_NOW", "tomorrow");
    // Read once per process: this test runs in a process of its own (one test each under ctest).
    if (::testing::UnitTest::GetInstance()->test_to_run_count() > 1) GTEST_SKIP() << "needs a process of its own";
    const outcome o = run({"--headless", "--script", (dir / "ok.txt").string()});
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.err.find("TAROT_NOW must be a local date and time"), std::string::npos) << o.err;
}

}  // namespace
