// The routines that the examples' markup calls, with the arguments markup may give them.
#include "routines.hpp"
#include "engine/render.hpp"
#include "fixture.hpp"

#include <cmath>

using namespace showcase_test;
using namespace showcase;
using platform::value;

namespace {
using showcase_routines = showcase_fixture;

// A number becomes a fixed word, so a routine that returned a number where markup is expected
// fails the comparison instead of making std::get throw.
std::string text_of(const value& v) {
    return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "<number>";
}

TEST_F(showcase_routines, user_tag_handlers_turn_their_arguments_into_markup) {
    // The closing link takes up the colour current when its routine runs: the 65535 in end_link is
    // this yellow. Set another colour here and end_link must change with it.
    platform::draw_set_colour(c_yellow);
    // green_link and dead_link differ only in the first field of tag#8. 47 is the id of
    // scr_test_message, and -1 is what routine_find gives for a name it does not know. The number
    // 47.0 also gives the dead link, so the link is looked up by name and never taken as a ready
    // id.
    const std::string green_link = "<<tag#3|32768|>><<tag#8|47|65280|255|>><<tag#7|1|-1|>>";
    const std::string dead_link = "<<tag#3|32768|>><<tag#8|-1|65280|255|>><<tag#7|1|-1|>>";
    const std::string end_link = "<<tag#8||-1|-1|>><<tag#3|65535|>><<tag#7|0|-1|>>";
    const struct {
        int routine;
        std::vector<value> args;
        std::string markup;
    } cases[] = {
        {scr_insert_images, {}, ""},
        {scr_insert_images, {std::string("2")}, "<<tag#0|2|0|-1|-1|0|0|>>"},
        {scr_insert_images,
         {std::string("2"), std::string("4")},
         "<<tag#0|2|0|-1|-1|0|0|>><<tag#0|4|0|-1|-1|0|0|>>"},
        {scr_insert_images, {std::string("cherry"), std::string(""), 1.0}, "<<tag#0|1|0|-1|-1|0|0|>>"},
        {scr_insert_images_big, {}, "<<line#0|>><<line#0|>>"},
        {scr_insert_images_big, {std::string("3")}, "<<line#0|>><<tag#0|3|0|-2|-2|0|0|>><<line#0|>>"},
        {scr_insert_link, {std::string("scr_test_message")}, green_link},
        {scr_insert_link, {std::string("scr_test_message"), std::string("ignored")}, green_link},
        {scr_insert_link, {std::string("no_such_routine")}, dead_link},
        {scr_insert_link, {}, dead_link},
        {scr_insert_link, {47.0}, dead_link},
        {scr_endlink, {}, end_link},
        {scr_endlink, {std::string("a"), 3.0}, end_link},
    };
    for (const auto& c : cases) {
        // Only for the failure message; the routine gets c.args untouched.
        std::string args;
        for (const auto& a : c.args) args += text_of(a) + "|";
        EXPECT_EQ(text_of(platform::routine_run(c.routine, c.args)), c.markup) << c.routine << " (" << args << ")";
    }
}

TEST_F(showcase_routines, the_routines_are_found_by_name_under_their_fixed_ids) {
    const std::pair<const char*, int> names[] = {
        {"scr_insert_images", 0}, {"scr_test_drawscript", 1},    {"scr_test_effect_sup", 2},
        {"scr_test_message", 47}, {"scr_insert_images_big", 48}, {"scr_insert_link", 49},
        {"scr_endlink", 50}};
    for (const auto& [name, id] : names) EXPECT_EQ(platform::routine_find(name), id) << name;
    // The same -1 ends up in the tag of a link whose routine is missing.
    EXPECT_EQ(platform::routine_find("scr_missing"), -1);
}

TEST_F(showcase_routines, the_draw_routine_colours_by_time_and_x_with_the_hue_wrapping_and_restores_the_colour) {
    platform::draw_set_colour(c_yellow);
    platform::draw_set_font(f_big);
    // The expected hue is ms / 10 + x, wrapped at 256. At 3000 ms and x 10 that is 310 - 256 = 54,
    // at x 300 it is 600 - 512 = 88, and x -20 at 0 ms wraps upwards to 236.
    const struct {
        double ms, x;
        double hue;  // the hue it should come to, on the 0..255 circle
    } cases[] = {{0, 10, 10}, {1000, 10, 110}, {3000, 10, 54}, {3000, 300, 88}, {0, -20, 236}};
    for (const auto& c : cases) {
        gfx.clock_ms = c.ms;
        gfx.clear_calls();
        platform::routine_run(scr_test_drawscript, {c.x, 40.0, std::string("#")});
        ASSERT_EQ(gfx.texts().size(), 1u);
        const platform::draw_call d = gfx.texts()[0];
        EXPECT_EQ(d.text, "#") << "one character, never read as a line break";
        EXPECT_EQ(d.x, c.x);
        EXPECT_EQ(d.y, 40);
        EXPECT_EQ(d.font, f_big);
        EXPECT_EQ(d.col, platform::make_colour_hsv(c.hue, 200, 200)) << c.ms << " ms, x " << c.x;
        // The yellow is set once before the loop, so a routine that left its own colour behind
        // would fail here.
        EXPECT_EQ(platform::draw_get_colour(), c_yellow);
    }
}

TEST_F(showcase_routines, draw_routines_take_missing_or_odd_arguments_from_the_character_being_drawn) {
    ts_current_x = 7;
    ts_current_y = 8;
    ts_current_symb = "q";
    // No arguments, strings where the coordinates belong, and NaN for x with a number in place of
    // the character: each set must fall back to the 7 and "q" set above.
    const std::vector<value> odd[] = {{}, {std::string("x"), std::string("y")}, {NAN, 8.0, 3.0}};
    for (const auto& args : odd) {
        gfx.clear_calls();
        platform::routine_run(scr_test_drawscript, args);
        ASSERT_EQ(gfx.texts().size(), 1u);
        EXPECT_EQ(gfx.texts()[0].text, "q");
        EXPECT_EQ(gfx.texts()[0].x, 7);
        // This moves ts_current_y up by 6 px each time round, which is why the loop checks x and
        // the character but not y. After three rounds y is 8 - 18 = -10.
        platform::routine_run(scr_test_effect_sup, args);
    }
    EXPECT_DOUBLE_EQ(ts_current_y, 8 - 3 * 0.3 * 20) << "raised three times by 0.3 of a 20 px line";
}

TEST_F(showcase_routines, the_message_routine_shows_test_message) {
    platform::routine_run(scr_test_message, {std::string("any"), 1.0});
    // Comparing the whole list also proves that one message was shown, and that neither argument
    // reached it.
    EXPECT_EQ(gfx.messages, std::vector<std::string>{"TEST MESSAGE"});
}

TEST_F(showcase_routines, with_effects_off_the_draw_routines_change_nothing) {
    const std::string plain = "We live in colour";
    // The raising routine covers "live" and the colouring one covers "colour"; the rest of the
    // sentence has no routine of its own.
    const std::string with_routines = "We " + ts_drawscript(scr_test_effect_sup, -1) + "live" +
                                      ts_drawscript(-1, -1) + " in " + ts_drawscript(scr_test_drawscript) +
                                      "colour" + ts_drawscript();
    gfx.clock_ms = 1234;
    platform::draw_set_colour(c_red);
    // The second pass is the control. Without it the test would also pass if the markup had no
    // effect in either mode.
    for (double effects : {0.0, 1.0}) {
        ts_effects(effects);
        gfx.clear_calls();
        draw_text_special(10, 20, with_routines);
        const auto texts = gfx.texts();
        ASSERT_FALSE(texts.empty());
        std::string shown;
        bool all_plain = true;  // in the current colour, on one line, each piece where the one before ended
        for (const auto& c : texts) {
            // At 10 px a character a piece must start 10 px further right for each character
            // already shown: after "We " that is 10 + 30 = 40. This has to run before the piece is
            // added to shown, and it counts bytes, which works because the sentence is plain
            // ASCII.
            all_plain = all_plain && c.col == c_red && c.y == texts[0].y && c.x == 10 + 10.0 * shown.size();
            shown += c.text;
        }
        EXPECT_EQ(shown, plain);
        if (effects == 0)
            EXPECT_TRUE(all_plain) << "no raised letters and no colours of their own";
        else
            EXPECT_FALSE(all_plain) << "the same markup with effects on does show them";
    }
}

}  // namespace
