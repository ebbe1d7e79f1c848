/*
 * Pins down how script text becomes commands and how its errors are worded. Whole texts go through
 * parse_script, while two tests drive a script_reader through a callback that fills a buffer and
 * returns a byte count, which lets them play endless or interrupted input without a file. Failures
 * arrive as script_error and the full message is compared, so a change of wording in the parser
 * has to be made here too.
 */
#include "platform/script.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform;

namespace {
// Counts repeats of the whole string, not bytes: repeated("я", 100) is 200 bytes of UTF-8, which
// with a leading "x" gives the 201 bytes an error below reports. A count of 0 or less gives an
// empty string.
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
    // Stops the test here on a wrong count, since the checks below index up to commands[8].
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
        // Held as std::string because one case has a zero byte in the middle: built with its
        // length of 7, it reaches the parser whole, where a plain C string would end after "wa".
        std::string script;
        std::string message;
    } cases[] = {
        {"jump 1 2", "line 1: unknown command 'jump'"},
        {"wait 1\npress 10", "line 2: press needs two numbers: press X Y"},
        {"tap x 5", "line 1: tap needs two numbers: tap X Y"},
        {"key 8.5", "line 1: key needs a whole number in decimal digits"},
        {"key 9e300", "line 1: key needs a whole number in decimal digits"},
        {"wait 0x10", "line 1: wait needs a whole number in decimal digits"},
        {"wait", "line 1: wait needs a whole number in decimal digits"},
        {"wait 3000000000", "line 1: wait N '3000000000' is out of range"},
        {"key -99999999999999999999", "line 1: key CODE '-99999999999999999999' is out of range"},
        {"wait -2", "line 1: wait needs a count of 0 or more"},
        {"tap 1e400 5", "line 1: tap X '1e400' is out of range"},
        {"press 5 -1e400", "line 1: press Y '-1e400' is out of range"},
        {"tap 1e400 y", "line 1: tap needs two numbers: tap X Y"},
        {"tap 0x10 5", "line 1: tap needs two numbers: tap X Y"},
        {"move inf 5", "line 1: move needs two numbers: move X Y"},
        {"move 5 nan", "line 1: move needs two numbers: move X Y"},
        {"tap . 5", "line 1: tap needs two numbers: tap X Y"},
        {"\n\nshot picture.jpg", "line 3: shot needs a file name ending in .png"},
        {"text", "line 1: text needs something to type"},
        {"move 1 2 3", "line 1: unexpected '3' after move"},
        {"release now", "line 1: unexpected 'now' after release"},
        {"\xEF\xBB\xBFwait 1\n\xEF\xBB\xBFwait 1", "line 2: unknown command '\xEF\xBB\xBFwait'"},
        {"shot a\tb.png", "line 1: shot needs a file name without control characters"},
        {"dump a\x7F.json", "line 1: dump needs a file name without control characters"},
        {"wait 1 " + std::string(3000, 'x'),
         "line 1: unexpected 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx…' (3000 bytes) after wait"},
        // A byte that would cut the message short, or move the cursor, is shown as its code.
        {std::string("wa\0it 1", 7), "line 1: unknown command 'wa\\x00it'"},
        {"\x1b[2Jwait 1", "line 1: unknown command '\\x1b[2Jwait'"},
        {"wait 1\n" + std::string(4097, 'w'), "line 2: longer than 4096 bytes"},
        // A long token is cut between characters, never inside one.
        {"x" + repeated("я", 100), "line 1: unknown command 'x" + repeated("я", 19) + "…' (201 bytes)"},
    };
    for (const auto& c : cases) {
        try {
            parse_script(c.script);
            // Reached only when nothing was thrown. The script is cut to 80 bytes because some
            // cases run to thousands.
            ADD_FAILURE() << "accepted: " << c.script.substr(0, 80);
        } catch (const script_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(script, numbers_are_read_in_decimal) {
    // These spellings sit at the edge of what is accepted: a leading plus, a bare point on either
    // side, an exponent, leading zeros. The expected fractions are exact in binary, so they can be
    // compared with EXPECT_EQ.
    const auto commands = parse_script("tap -1.5 +2e1\nmove .5 5.\nwait 007\nkey -1\npress 1e-400 0");
    ASSERT_EQ(commands.size(), 5u);
    EXPECT_EQ(commands[0].x, -1.5);
    EXPECT_EQ(commands[0].y, 20);
    EXPECT_EQ(commands[1].x, 0.5);
    EXPECT_EQ(commands[1].y, 5);
    EXPECT_EQ(commands[2].number, 7);
    EXPECT_EQ(commands[3].number, -1);
    EXPECT_EQ(commands[4].x, 0) << "too small to tell from 0 is 0, not out of range";
}

// Lines are held whole only up to the cap, so endless input without a newline costs a bounded read.
TEST(script, a_line_past_the_cap_is_refused_before_much_is_read) {
    std::size_t served = 0;
    // The callback fills the whole buffer each time and never reports an end or a newline, so only
    // the reader's own cap can stop it. The bytes handed over are summed to show how far it read.
    script_reader endless([&](char* into, std::size_t n) {
        std::fill(into, into + n, 'w');
        served += n;
        return static_cast<long>(n);
    });
    script_command c;
    try {
        endless.next(c);
        ADD_FAILURE() << "an endless line was taken";
    } catch (const script_error& e) {
        EXPECT_EQ(std::string(e.what()), "line 1: longer than 4096 bytes");
    }
    EXPECT_LE(served, 128u * 1024) << "read far past the cap";

    // "text " takes 5 bytes, so this line is exactly as long as the cap allows. The loop shows
    // that neither "\n" nor "\r\n" counts towards the length, and that the command after such a
    // line is still read.
    const std::string longest = "text " + std::string(script_reader::longest_line - 5, 'a');
    for (const std::string end : {"", "\n", "\r\n"}) {
        const auto commands = parse_script(end.empty() ? longest : longest + end + "wait 1" + end);
        ASSERT_EQ(commands.size(), end.empty() ? 1u : 2u);
        EXPECT_EQ(commands[0].text.size(), script_reader::longest_line - 5);
    }
}

// A stop signal while the reader waits for more: what it has of a line is no command.
TEST(script, a_line_cut_off_by_a_stop_signal_is_not_played) {
    int reads = 0;
    script_reader reader([&](char* into, std::size_t n) -> long {
        // The first call delivers one complete line and the start of another, and every later call
        // returns -1. The leftover "wai" must be dropped quietly: parsed as a line, it would throw
        // as an unknown command.
        if (reads++ > 0) return -1;
        const std::string part = "wait 1\nwai";
        return static_cast<long>(part.copy(into, n));
    });
    script_command c;
    ASSERT_TRUE(reader.next(c));
    EXPECT_EQ(c.number, 1);
    EXPECT_FALSE(reader.next(c));
    EXPECT_FALSE(reader.next(c)) << "and it stays ended";
}

TEST(script, long_paths_in_messages_keep_their_two_ends) {
    const std::string folder = "/tmp/" + std::string(300, 'f') + "/";
    // The byte count in the result is that of the full path: 5 for "/tmp/", 300 for the folder
    // name, 1 for the slash and 8 for "name.png" make 314.
    const std::string shown = shown_path(folder + "name.png");
    EXPECT_EQ(shown.substr(0, 10), "/tmp/fffff");
    EXPECT_TRUE(shown.ends_with("ff/name.png (314 bytes)")) << shown;
    EXPECT_LT(shown.size(), 200u);
    EXPECT_EQ(shown_path("/tmp/a\nb.png"), "/tmp/a\\x0ab.png");
    EXPECT_EQ(shown_path("/tmp/короткий.png"), "/tmp/короткий.png");
    // Cut between characters at both ends.
    const std::string cyrillic = shown_path(repeated("я", 200));
    // Each end keeps 40 characters, which is 80 bytes here, and the total is given in bytes: 200 *
    // 2 = 400.
    EXPECT_EQ(cyrillic, repeated("я", 40) + "…" + repeated("я", 40) + " (400 bytes)");
}

TEST(script, a_byte_order_mark_at_the_start_is_skipped) {
    const auto commands = parse_script("\xEF\xBB\xBFwait 2\nquit\n");
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].number, 2);
}

TEST(script, an_unreadable_file_is_named_with_the_reason) {
    // The reasons are the system's own error texts, so these expectations depend on its wording.
    // The second path exists but is a directory, which covers a failure other than a missing file.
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
