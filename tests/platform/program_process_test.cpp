// The app as a process, at the edges only a process has: input that never ends, pipes that block, stop
// signals that come while it waits, file names at the system's limit. Each case gives its exit code and
// its message; memory is the run's peak resident size, as the system counted it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string read_all(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct outcome {
    int code = -1;    // the exit code, or 128 + the signal that ended it
    std::string err;  // its standard error
    long peak_kb = 0;
};

// One run of the program, with its output in files of the folder. Ended by the test when it hangs.
class process {
public:
    // env: NAME=VALUE settings added to the test's own environment.
    process(const fs::path& dir, std::vector<std::string> args, std::vector<std::string> env = {}) : dir_(dir) {
        args.insert(args.begin(), TAROT_PROGRAM);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&files, 1, (dir / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&files, 2, (dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        std::vector<char*> envp;
        for (char** e = environ; *e; ++e) envp.push_back(*e);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const int error = posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&files);
        if (error != 0) throw std::runtime_error("cannot start " + std::string(argv[0]));
    }
    ~process() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (const int fd : held_) ::close(fd);
    }

    // Waits until the program's main thread sleeps in the call (SYS_openat, SYS_ppoll, ...) for a tenth
    // of a second: it waits there, and has long since caught the stop signals.
    void blocked_in(long call) {
        const auto give_up = std::chrono::steady_clock::now() + 30s;
        for (int steady = 0; steady < 10; std::this_thread::sleep_for(10ms)) {
            if (std::chrono::steady_clock::now() > give_up) throw std::runtime_error("it never waited there");
            std::istringstream syscall(read_all("/proc/" + std::to_string(pid_) + "/syscall"));
            std::istringstream stat(read_all("/proc/" + std::to_string(pid_) + "/stat"));
            long number = -1;
            std::string id, name, state;
            syscall >> number;
            stat >> id >> name >> state;
            steady = number == call && state == "S" ? steady + 1 : 0;
        }
    }
    void until_exists(const fs::path& file) {
        const auto give_up = std::chrono::steady_clock::now() + 30s;
        while (!fs::exists(file)) {
            if (std::chrono::steady_clock::now() > give_up) throw std::runtime_error("no " + file.string());
            std::this_thread::sleep_for(10ms);
        }
    }
    void signal(int number) { ::kill(pid_, number); }
    // A descriptor the test keeps open until the run has ended (a pipe's other end).
    void hold(int fd) { held_.push_back(fd); }
    int pid() const { return pid_; }

    outcome finish(std::chrono::seconds limit = 30s) {
        outcome o;
        const auto give_up = std::chrono::steady_clock::now() + limit;
        int status = 0;
        rusage usage{};
        while (::wait4(pid_, &status, WNOHANG, &usage) == 0) {
            if (std::chrono::steady_clock::now() > give_up) {
                ADD_FAILURE() << "still running after " << limit.count() << " s";
                return o;
            }
            std::this_thread::sleep_for(5ms);
        }
        pid_ = 0;
        o.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        o.err = read_all(dir_ / "stderr.txt");
        o.peak_kb = usage.ru_maxrss;
        return o;
    }

private:
    fs::path dir_;
    pid_t pid_ = 0;
    std::vector<int> held_;
};

// Opens the other end of a pipe without waiting for the program, once the program has its end open.
int open_other_end(const fs::path& fifo, int flags) {
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    for (;;) {
        const int fd = ::open(fifo.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) return fd;
        if (std::chrono::steady_clock::now() > give_up) throw std::runtime_error("the program never opened it");
        std::this_thread::sleep_for(10ms);
    }
}

class program_process : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("program_process_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "out");
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }
    std::string fifo(const std::string& name) {
        const fs::path p = dir / name;
        if (::mkfifo(p.c_str(), 0600) != 0) throw std::runtime_error("cannot make " + p.string());
        return p.string();
    }
    // What was left in out/ that the case did not ask for: temporary files.
    std::vector<std::string> hidden_files() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir / "out"))
            if (e.path().filename().string().starts_with(".")) out.push_back(e.path().filename().string());
        return out;
    }

    fs::path dir;
};

TEST_F(program_process, each_edge_ends_with_its_code_and_its_message) {
    struct edge_case {
        const char* what;
        std::function<std::vector<std::string>()> arguments;  // after --headless, preparing what they name
        std::function<void(process&)> meanwhile;              // while it runs: what waits, and the signal
        int code;
        std::string says;                   // a part of its standard error; empty: nothing at all
        std::vector<std::string> env = {};  // added to the environment
    };
    const std::string out = (dir / "out").string();
    const edge_case cases[] = {
        {"a pipe as the script, with no writer yet",
         [&] {
             return std::vector<std::string>{"--script", fifo("script")};
         },
         [&](process& p) {
             p.blocked_in(SYS_ppoll);
             p.signal(SIGTERM);
         },
         143, "tarot: stopped by SIGTERM\n"},
        {"a pipe as the script, waiting for its next line",
         [&] {
             return std::vector<std::string>{"--script", fifo("script")};
         },
         [&](process& p) {
             const int fd = open_other_end(dir / "script", O_WRONLY);
             p.hold(fd);
             const std::string part = "wait 1\nshot " + out + "/first.png\nwai";  // and the line stops there
             ASSERT_EQ(::write(fd, part.data(), part.size()), static_cast<ssize_t>(part.size()));
             p.until_exists(dir / "out/first.png");
             p.blocked_in(SYS_ppoll);
             p.signal(SIGTERM);
         },
         143, "tarot: stopped by SIGTERM\n"},
        {"a pipe as the script, with the composer's thread running",
         [&] {
             return std::vector<std::string>{"--script", fifo("script")};
         },
         [&](process& p) {
             p.hold(open_other_end(dir / "script", O_WRONLY));
             p.blocked_in(SYS_ppoll);
             p.signal(SIGTERM);
         },
         143,
         "tarot: stopped by SIGTERM\n",
         {"TAROT_COMPOSING=background"}},
        {"a closed terminal, while it waits for a line",
         [&] {
             return std::vector<std::string>{"--script", fifo("script")};
         },
         [&](process& p) {
             p.hold(open_other_end(dir / "script", O_WRONLY));
             p.blocked_in(SYS_ppoll);
             p.signal(SIGHUP);
         },
         129, "tarot: stopped by SIGHUP\n"},
        {"SIGINT while it plays frames",
         [&] {
             return std::vector<std::string>{"--script",
                                             write("long.txt", "shot " + out + "/first.png\nwait 2000000000\n")};
         },
         [&](process& p) {
             p.until_exists(dir / "out/first.png");
             p.signal(SIGINT);
         },
         130, "tarot: stopped by SIGINT\n"},
        {"a shot into a pipe that nobody reads",
         [&] {
             fifo("out/shot.png");
             return std::vector<std::string>{"--script", write("s.txt", "wait 1\nshot " + out + "/shot.png\n")};
         },
         [&](process& p) {
             p.blocked_in(SYS_ppoll);  // between its tries to open it
             p.signal(SIGTERM);
         },
         143, "tarot: stopped by SIGTERM\n"},
        {"a stop that comes while a shot into a pipe is drawn, before it opens the pipe",
         [&] {
             fifo("out/shot.png");
             // Large, so that the second shot is long in the drawing and encoding when the signal comes.
             return std::vector<std::string>{
                 "--size", "2880x5120", "--script",
                 write("s.txt", "shot " + out + "/first.png\nshot " + out + "/shot.png\n")};
         },
         [&](process& p) {
             p.until_exists(dir / "out/first.png");
             p.signal(SIGTERM);
         },
         143, "tarot: stopped by SIGTERM\n"},
        {"a shot into a pipe that is full",
         [&] {
             fifo("out/shot.png");
             return std::vector<std::string>{"--script", write("s.txt", "wait 1\nshot " + out + "/shot.png\n")};
         },
         [&](process& p) {
             p.hold(open_other_end(dir / "out/shot.png", O_RDONLY));  // and never read
             p.blocked_in(SYS_ppoll);
             p.signal(SIGTERM);
         },
         143, "tarot: stopped by SIGTERM\n"},
        {"a script that is a pipe is read once, and played",
         [&] {
             // A writer that is done before the program opens its end would be lost to a second reading.
             fifo("script");
             std::thread([path = dir / "script", out] {
                 std::ofstream(path) << "wait 1\nshot " << out << "/piped.png\n";
             }).detach();
             return std::vector<std::string>{"--script", (dir / "script").string()};
         },
         {},
         0,
         ""},
        {"a bad line of a piped script stops it as it comes",
         [&] {
             fifo("script");
             std::thread([path = dir / "script"] { std::ofstream(path) << "wait 1\ntap 1\n"; }).detach();
             return std::vector<std::string>{"--script", (dir / "script").string()};
         },
         {},
         2,
         "script: line 2: tap needs two numbers"},
    };
    for (const edge_case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        std::vector<std::string> args = c.arguments();
        args.insert(args.begin(), "--headless");
        process p(dir, args, c.env);
        if (c.meanwhile) c.meanwhile(p);
        const outcome o = p.finish();
        EXPECT_EQ(o.code, c.code) << o.err;
        if (c.says.empty())
            EXPECT_EQ(o.err, "");
        else
            EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        EXPECT_EQ(hidden_files(), std::vector<std::string>{}) << "no temporary file is left behind";
    }
}

TEST_F(program_process, the_shots_of_long_names_are_whole) {
    std::string cyrillic = "a";
    while (cyrillic.size() < 250) cyrillic += "я";
    const std::vector<std::string> names = {std::string(246, 'n') + ".png", std::string(251, 'n') + ".png",
                                            cyrillic + ".png"};
    std::string script;
    for (const auto& n : names) script += "shot " + (dir / "out" / n).string() + "\n";
    process p(dir, {"--headless", "--script", write("names.txt", script)});
    const outcome o = p.finish();
    ASSERT_EQ(o.code, 0) << o.err;
    for (const auto& n : names) {
        SCOPED_TRACE(n.size());
        const std::string png = read_all(dir / "out" / n);
        ASSERT_GT(png.size(), 20u);
        EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND");
    }
    EXPECT_EQ(hidden_files(), std::vector<std::string>{});
}

// Endless input with no newline is refused at the line cap: the run takes no more memory than a run of
// one frame does.
TEST_F(program_process, a_script_without_line_ends_takes_bounded_memory) {
    process small(dir, {"--headless", "--script", write("one.txt", "wait 1\n")});
    const outcome baseline = small.finish();
    ASSERT_EQ(baseline.code, 0) << baseline.err;

    process endless(dir, {"--headless", "--script", "/dev/zero"});
    const outcome o = endless.finish(10s);
    EXPECT_EQ(o.code, 2);
    EXPECT_EQ(o.err, "tarot: /dev/zero: line 1: longer than 4096 bytes\n");
    EXPECT_LT(o.peak_kb, baseline.peak_kb + 4 * 1024)
        << "peak " << o.peak_kb << " KB against " << baseline.peak_kb;
}

}  // namespace
