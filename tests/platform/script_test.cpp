#include "platform/script.hpp"

#include <gtest/gtest.h>

using namespace platform;

namespace {
std::string repeated(const std::string& s, int n) {
    std::string out;
    while (n-- > 0) out += s;
    return out;
}
}  // namespace

TEST(script, reads_every_command) {
    const auto commands = parse_script(
        "# a tour\n"
        "press 10 20\nmove 30.5 40\nrelease\ntap 360 640\nkey 8\ntext привет мир\nwait 3\n\n"
        "shot out/a.png\nquit\n");
    ASSERT_EQ(commands.size(), 9u);
    using k = script_command::kind;
    EXPECT_EQ(commands[0].type, k::press);
    EXPECT_EQ(commands[0].x, 10);
    EXPECT_EQ(commands[0].y, 20);
    EXPECT_EQ(commands[1].x, 30.5);
    EXPECT_EQ(commands[3].type, k::tap);
    EXPECT_EQ(commands[4].number, 8);
    EXPECT_EQ(commands[5].text, "привет мир");
    EXPECT_EQ(commands[6].number, 3);
    EXPECT_EQ(commands[7].text, "out/a.png");
    EXPECT_EQ(commands[7].line, 10);
    EXPECT_EQ(commands[8].type, k::quit);
}

TEST(script, errors_name_the_line_and_the_problem) {
    const struct {
        std::string script;
        std::string message;
    } cases[] = {
        {"jump 1 2", "line 1: unknown command 'jump'"},
        {"wait 1\npress 10", "line 2: press needs two numbers: press X Y"},
        {"tap x 5", "line 1: tap needs two numbers: tap X Y"},
        {"key 8.5", "line 1: key needs a whole number"},
        {"key 9e300", "line 1: key needs a whole number"},
        {"wait 3000000000", "line 1: wait needs a whole number"},
        {"wait -2", "line 1: wait needs a count of 0 or more"},
        {"wait", "line 1: wait needs a whole number"},
        {"\n\nshot picture.jpg", "line 3: shot needs a file name ending in .png"},
        {"text", "line 1: text needs something to type"},
        {"move 1 2 3", "line 1: unexpected '3' after move"},
        {"release now", "line 1: unexpected 'now' after release"},
        {"tap 1e999 0", "line 1: tap needs two numbers: tap X Y"},
        {"\xEF\xBB\xBFwait 1\n\xEF\xBB\xBFwait 1", "line 2: unknown command '\xEF\xBB\xBFwait'"},
        {"shot a\tb.png", "line 1: shot needs a file name without control characters"},
        {"dump a\x7F.json", "line 1: dump needs a file name without control characters"},
        {"wait 1 " + std::string(5000, 'x'),
         "line 1: unexpected 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx…' (5000 bytes) after wait"},
        // A long token is cut between characters, never inside one.
        {"x" + repeated("я", 100), "line 1: unknown command 'x" + repeated("я", 19) + "…' (201 bytes)"},
    };
    for (const auto& c : cases) {
        try {
            parse_script(c.script);
            ADD_FAILURE() << "accepted: " << c.script.substr(0, 80);
        } catch (const script_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(script, a_byte_order_mark_at_the_start_is_skipped) {
    const auto commands = parse_script("\xEF\xBB\xBFwait 2\nquit\n");
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].number, 2);
}

TEST(script, an_unreadable_file_is_named_with_the_reason) {
    const struct {
        const char* path;
        const char* message;
    } cases[] = {
        {"/nonexistent/tour.txt", "cannot read script /nonexistent/tour.txt: No such file or directory"},
        {"/", "cannot read script /: Is a directory"},
    };
    for (const auto& c : cases) {
        try {
            read_script(c.path);
            ADD_FAILURE() << "read " << c.path;
        } catch (const script_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}
