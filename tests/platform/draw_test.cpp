// Plain text through the draw state: "#" breaks lines, wrapping at a width, block alignment.
#include "platform/draw.hpp"
#include "platform/fake_backend.hpp"

#include <gtest/gtest.h>

using namespace platform;

namespace {
struct draw_fixture : ::testing::Test {
    fake_backend fake;
    void SetUp() override {
        set_backend(&fake);
        state() = draw_state{};
    }
    void TearDown() override { set_backend(nullptr); }
    std::vector<std::pair<std::string, double>> lines() const {  // text and y of each drawn line
        std::vector<std::pair<std::string, double>> out;
        for (const auto& c : fake.texts()) out.emplace_back(c.text, c.y);
        return out;
    }
};
}  // namespace

TEST_F(draw_fixture, hash_breaks_lines_in_measuring_and_drawing) {
    EXPECT_EQ(string_width("ab#abcd#a"), 40);  // the widest line, 10 px a character
    EXPECT_EQ(string_height("ab#abcd#a"), 60);
    EXPECT_EQ(string_height(""), 20);
    draw_text(5, 100, "ab##c");
    const std::vector<std::pair<std::string, double>> expected = {{"ab", 100}, {"", 120}, {"c", 140}};
    EXPECT_EQ(lines(), expected);
}

TEST_F(draw_fixture, wrapped_text_breaks_at_spaces_within_the_width) {
    draw_text_ext(0, 0, "aa bb cc#dddddddd e", -1, 55);
    const std::vector<std::pair<std::string, double>> expected = {
        {"aa bb", 0}, {"cc", 20}, {"dddddddd", 40}, {"e", 60}};  // a word wider than the width stands alone
    EXPECT_EQ(lines(), expected);
}

TEST_F(draw_fixture, the_block_is_aligned_vertically_and_each_line_keeps_the_colour) {
    draw_set_colour(255);
    draw_set_valign(2);
    draw_text_ext(0, 100, "a#b", 30, -1);  // two lines of 30 px end at y 100
    const auto calls = fake.texts();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].y, 40);
    EXPECT_EQ(calls[1].y, 70);
    EXPECT_EQ(calls[1].col, 255);
    EXPECT_EQ(calls[1].valign, 0);
}
