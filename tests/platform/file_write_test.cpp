// A new file only under a name nothing holds yet: what holds it keeps it, untouched, and of two writers
// racing for one name exactly one gets it.
#include "platform/file_write.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct file_write_test : testing::Test {
    // Named for the test as well: under node every process has the same id, and the tests run side by side.
    const fs::path dir =
        fs::temp_directory_path() / ("tarot-file-write-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Every name in the folder, so that a file left behind shows.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(file_write_test, a_new_file_takes_only_a_free_name) {
    std::ofstream(dir / "target") << "first";
    const struct {
        const char* what;
        std::function<void(const fs::path&)> hold;  // puts something under the name
    } cases[] = {
        {"a file", [](const fs::path& p) { std::ofstream(p) << "first"; }},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
        {"a link to a file", [this](const fs::path& p) { fs::create_symlink(dir / "target", p); }},
        {"a link to nowhere", [this](const fs::path& p) { fs::create_symlink(dir / "nowhere", p); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path name = dir / (std::string("Таро ") + c.what + ".png");
        c.hold(name);
        const auto before = names();
        EXPECT_FALSE(platform::write_new_file(name.string(), "second"));
        EXPECT_EQ(names(), before) << "a file was left beside it";
    }
    EXPECT_EQ(read_bytes(dir / "Таро a file.png"), "first");
    EXPECT_TRUE(fs::is_empty(dir / "Таро a folder.png"));
    EXPECT_EQ(read_bytes(dir / "target"), "first") << "written through the link";
    EXPECT_FALSE(fs::exists(dir / "nowhere")) << "made what a link to nowhere points to";

    const fs::path free = dir / "new" / "Таро (2).png";
    EXPECT_TRUE(platform::write_new_file(free.string(), "second"));
    EXPECT_EQ(read_bytes(free), "second");
}

// A write that fails leaves the name free again, and says why.
TEST_F(file_write_test, a_new_file_that_cannot_be_written_leaves_nothing) {
    std::ofstream(dir / "file") << "first";
    try {
        platform::write_new_file((dir / "file" / "Таро.png").string(), "second");
        ADD_FAILURE() << "a file under a file was written";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("cannot write "), std::string::npos) << e.what();
    }
    EXPECT_EQ(names(), std::vector<std::string>{"file"});
}

TEST_F(file_write_test, of_two_writers_racing_for_a_name_one_gets_it) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    GTEST_SKIP() << "no threads in this build";
#endif
    // Pictures big enough that a writer that looked first and wrote after would still be writing when
    // the other looked.
    const std::string bytes[2] = {std::string(1 << 20, 'a'), std::string(1 << 20, 'b')};
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        const fs::path name = dir / ("Таро " + std::to_string(round) + ".png");
        bool took[2] = {false, false};
        std::latch start(2);
        std::thread writers[2];
        for (int i = 0; i < 2; ++i)
            writers[i] = std::thread([&, i] {
                start.arrive_and_wait();
                took[i] = platform::write_new_file(name.string(), bytes[i]);
            });
        for (auto& w : writers) w.join();
        ASSERT_NE(took[0], took[1]) << (took[0] ? "both writers took the name" : "neither writer took the name");
        EXPECT_EQ(read_bytes(name), bytes[took[0] ? 0 : 1]);
    }
    EXPECT_EQ(names().size(), 20u) << "a writer left a file beside its name";
}

}  // namespace
