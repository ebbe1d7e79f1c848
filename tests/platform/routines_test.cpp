/*
 * Checks three separate pieces of the platform layer: a table of callable routines, the packing of
 * colours into integers, and random numbers. The routine table and the random generator keep state
 * between calls, so the tests clear the one and seed the other before relying on them. The colour
 * checks need no such preparation.
 */
#include "platform/random.hpp"
#include "platform/routines.hpp"
#include "platform/types.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace platform;

TEST(routines, ids_names_and_unknowns) {
    routine_clear();
    int calls = 0;
    routine_add(47, "scr_test_message", [&](const std::vector<value>& args) -> value {
        ++calls;
        return static_cast<double>(args.size());
    });
    EXPECT_EQ(routine_find("scr_test_message"), 47);
    EXPECT_EQ(routine_find("scr_missing"), -1);
    EXPECT_EQ(std::get<double>(routine_run(47, {1.0, std::string("a")})), 2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(std::get<double>(routine_run(3)), 0) << "an unknown id does nothing";
    EXPECT_EQ(calls, 1);
    // The stored callable refers to the local counter, so it must leave the table before this test
    // returns.
    routine_clear();
}

TEST(colour, hsv_on_the_0_to_255_scale) {
    EXPECT_EQ(make_colour_hsv(0, 255, 255), 255);                // red
    EXPECT_EQ(make_colour_hsv(0, 0, 255), 16777215);             // white
    EXPECT_EQ(make_colour_hsv(123, 200, 0), 0);                  // black
    EXPECT_EQ(make_colour_hsv(256.0 / 3, 255, 255), 65280);      // green
    EXPECT_EQ(make_colour_hsv(256.0 / 3 + 256, 255, 255), 65280) << "hue wraps";
    // Red sits in the lowest byte and blue in the highest: 205 + 170 * 256 + 64 * 65536 = 4238029.
    EXPECT_EQ(make_colour_rgb(205, 170, 64), 4238029);
}

TEST(random, ranges_are_inclusive_and_shuffles_permute) {
    random_seed(7);
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) seen.insert(irandom_range(-2, 2));
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
    EXPECT_EQ(irandom_range(5, 5), 5);
    EXPECT_GE(irandom_range(3, -3), -3) << "bounds in either order";

    std::vector<double> list;
    for (int i = 0; i < 22; ++i) list.push_back(i);
    auto shuffled = list;
    shuffle(shuffled);
    EXPECT_NE(shuffled, list);
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, list);
}
