#include "platform/script.hpp"

#include <gtest/gtest.h>

using namespace platform;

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
        const char* script;
        const char* message;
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
    };
    for (const auto& c : cases) {
        try {
            parse_script(c.script);
            ADD_FAILURE() << "accepted: " << c.script;
        } catch (const script_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(script, an_unreadable_file_is_named) {
    try {
        read_script("/nonexistent/tour.txt");
        ADD_FAILURE();
    } catch (const script_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/tour.txt"), std::string::npos);
    }
}
