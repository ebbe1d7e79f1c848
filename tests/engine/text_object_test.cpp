// Cached pictures: made on first use, after a change and after loss; placed without their margin.
#include "engine/text_object.hpp"
#include "engine/render.hpp"
#include "fixture.hpp"

#include <limits>

using namespace engine_test;
using kind = platform::draw_call::kind;

namespace {

// Checks text_object, which keeps markup, a font and a width and draws them through a cached
// render target. Creating or changing an object makes nothing; the next call that needs the
// picture or its size makes it, and later ones reuse it until the text changes or the target is
// lost. If no target can be had, the text is drawn straight to the screen at the same place. The
// fake backend's counters and target ids tell the tests how often a picture was made and which one
// is still alive.
struct text_object_test : engine_fixture {
    std::vector<platform::draw_call> pictures_drawn() const { return calls_of(kind::target); }
    // Gives the attempts already made: the fake counts fail_target_creates down with each failure,
    // so 1000 planned with 998 left means 2.
    int attempts_left_of(int planned) const { return planned - gfx.fail_target_creates; }
};

TEST_F(text_object_test, the_picture_is_made_on_first_use_with_a_5_px_margin) {
    text_object t = text_create("Hello", 0, 700);
    EXPECT_EQ(t.surface, -1);
    EXPECT_EQ(gfx.targets_created, 0) << "nothing is made before it is needed";
    EXPECT_EQ(text_width(t), 710);
    EXPECT_EQ(text_height(t), 30);
    EXPECT_EQ(gfx.targets_created, 1);

    // Inside: cleared to transparent grey, the block drawn at (5, 5).
    const auto& c = gfx.calls;
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].type, kind::clear);
    EXPECT_EQ(c[0].col, 8421504);
    EXPECT_EQ(c[0].alpha, 0);
    EXPECT_EQ(c[0].target, t.surface);
    EXPECT_EQ(c[1].text, "Hello");
    EXPECT_EQ(c[1].x, 5);
    // The 5 px margin plus the 20 px line, as a text's y is the bottom of its line.
    EXPECT_EQ(c[1].y, 25);
    EXPECT_EQ(c[1].target, t.surface);

    text_object no_limit = text_create("Hello", 1, -1);
    // With no width limit the picture is as wide as the text: five characters of 12 px in font 1,
    // plus 5 px on each side. The sprite's height of 34 is that font's 24 px line plus the same
    // margin.
    EXPECT_EQ(text_width(no_limit), 60 + 10);
    const int sprite = text_create_sprite(no_limit, true, 3, 4);
    EXPECT_EQ(gfx.sprite(sprite).width, 70);
    EXPECT_EQ(gfx.sprite(sprite).height, 34);
    EXPECT_EQ(gfx.sprite(sprite).xorigin, 3);
}

TEST_F(text_object_test, the_block_not_the_margin_is_aligned_to_the_point) {
    text_object t = text_create("ab", 0, 200);  // picture 210 x 30
    const struct {
        int halign, valign;
        double x, y;  // the picture's corner for the point (500, 400)
    } cases[] = {{0, 0, 495, 395}, {2, 2, 500 - 205, 400 - 25}, {1, 1, 500 - 105, 400 - 15}, {7, 7, 495, 395}};
    for (const auto& c : cases) {
        gfx.clear_calls();
        text_render(t, 500, 400, c.halign, c.valign);
        const auto drawn = pictures_drawn();
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].x, c.x) << c.halign;
        EXPECT_EQ(drawn[0].y, c.y) << c.valign;
    }
    EXPECT_EQ(gfx.targets_created, 1) << "one picture serves every frame";
}

TEST_F(text_object_test, changes_before_the_next_use_make_the_picture_once) {
    text_object t = text_create("one", 0, -1);
    text_render(t, 0, 0, 0, 0);
    const int first = t.surface;
    text_set_text(t, "two", 0, -1);
    text_set_text(t, "three", 1, -1);
    // The first picture is still the only one: setting the text does no drawing, so "two" never
    // gets a picture.
    EXPECT_EQ(gfx.targets_created, 1);
    gfx.clear_calls();
    text_render(t, 0, 0, 0, 0);
    EXPECT_EQ(gfx.targets_created, 2);
    EXPECT_FALSE(gfx.target_exists(first)) << "the old picture is freed";
    EXPECT_EQ(gfx.texts().at(0).text, "three");
    EXPECT_EQ(gfx.texts().at(0).font, 1);
    EXPECT_EQ(text_width(t), 60 + 10);
}

TEST_F(text_object_test, a_lost_picture_is_made_again_and_drawn_at_the_same_place) {
    text_object t = text_create("Hello", 0, 300);
    text_render(t, 20, 30, 1, 0);
    const auto before = pictures_drawn().at(0);
    // The object still holds its old id, so text_render has to ask whether that target exists and
    // cannot go by the id alone.
    gfx.lose_all_targets();
    gfx.clear_calls();
    text_render(t, 20, 30, 1, 0);
    EXPECT_EQ(gfx.targets_created, 2);
    EXPECT_EQ(gfx.texts().at(0).text, "Hello");
    const auto after = pictures_drawn().at(0);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.w, 310);
}

TEST_F(text_object_test, text_refresh_uses_its_own_font_once) {
    text_object t = text_create("ab", 0, -1);
    EXPECT_EQ(text_width(t), 30);
    // Makes the picture at once with font 2 but does not store that font, so the size of 38 lasts
    // only as long as this picture.
    text_refresh(t, 2, -1);
    EXPECT_EQ(text_width(t), 2 * 14 + 10);
    gfx.lose_all_targets();
    EXPECT_EQ(text_width(t), 30) << "the next making goes back to the stored font";
}

TEST_F(text_object_test, links_in_a_picture_do_not_act) {
    int runs = 0;
    platform::routine_add(47, "r", [&](const std::vector<platform::value>&) {
        ++runs;
        return platform::value(0.0);
    });
    text_object t = text_create(ts_link(47.0, 255, 255) + "LINK", 0, -1);
    // The picture's corner lands at (-5, -5), so on screen the link covers 0 to 40 by 0 to 20, and
    // inside the picture 5 to 45 by 5 to 25. The point (10, 10) is in both.
    release_at(10, 10);  // over the link where the picture draws it, and over it inside the picture
    text_render(t, 0, 0, 0, 0);
    text_render(t, 0, 0, 0, 0);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(gfx.texts().at(0).col, 16777215) << "no hover colour is frozen into the picture";
}

TEST_F(text_object_test, without_render_targets_the_text_is_drawn_directly_and_retries_are_bounded) {
    gfx.fail_target_creates = 1000;
    text_object t = text_create("Hello", 0, 300);
    text_render(t, 20, 30, 0, 0);
    EXPECT_EQ(attempts_left_of(1000), 2) << "two attempts per making";
    EXPECT_EQ(t.surface, -1);
    ASSERT_EQ(gfx.texts().size(), 1u);
    EXPECT_EQ(gfx.texts()[0].text, "Hello");
    EXPECT_EQ(gfx.texts()[0].x, 20) << "where the picture would have put it";
    EXPECT_EQ(gfx.texts()[0].y, 50);
    EXPECT_EQ(gfx.texts()[0].target, -1);
    EXPECT_EQ(text_width(t), 310) << "the size the picture would have";

    // The text_width above was the first use of the wait, so these 29 complete the 30 that make no
    // attempt, and the next one tries again.
    for (int use = 0; use < 29; ++use) text_render(t, 20, 30, 0, 0);  // 30 uses with text_width
    EXPECT_EQ(attempts_left_of(1000), 2) << "no attempt while waiting";
    text_render(t, 20, 30, 0, 0);
    EXPECT_EQ(attempts_left_of(1000), 4) << "then it tries again";

    text_set_text(t, "World", 0, 300);
    text_render(t, 20, 30, 0, 0);
    EXPECT_EQ(attempts_left_of(1000), 6) << "a change tries at once";

    // Only the first attempt fails now, so the second attempt of the same making succeeds.
    gfx.fail_target_creates = 1;  // the platform recovers
    text_refresh(t, 0, 300);
    EXPECT_GE(t.surface, 0);
    gfx.clear_calls();
    text_render(t, 20, 30, 0, 0);
    EXPECT_EQ(pictures_drawn().size(), 1u);
    EXPECT_TRUE(gfx.texts().empty());
}

TEST_F(text_object_test, a_text_too_large_for_any_picture_reports_a_size_held_to_int) {
    // In the fake backend a character of font 2^28 - 1 is over 5e8 pixels wide, so ten of them are wider
    // than an int holds.
    text_object t = text_create("abcdefghij", 268435455, -1);
    EXPECT_EQ(text_width(t), std::numeric_limits<int>::max());
    EXPECT_EQ(t.surface, -1);
    // 1073741850, about half of what an int holds, so only the width is clamped.
    EXPECT_EQ(text_height(t), 20 + 4 * 268435455 + 10) << "the height fits, and is the real one";
}

TEST_F(text_object_test, destroy_frees_the_picture_and_is_harmless_twice) {
    text_object t = text_create("Hello", 0, -1);
    text_render(t, 0, 0, 0, 0);
    const int id = t.surface;
    text_destroy(t);
    EXPECT_FALSE(gfx.target_exists(id));
    text_destroy(t);
    gfx.clear_calls();
    text_render(t, 0, 0, 0, 0);
    EXPECT_TRUE(gfx.calls.empty());
    // Still the one picture from before: a destroyed object draws nothing and makes no new target.
    EXPECT_EQ(gfx.targets_created, 1);

    int kept = -1;
    {
        text_object scoped = text_create("x", 0, -1);
        kept = text_get_surface(scoped);
        // The move hands over the picture's id. Each picture must have a single owner, or both
        // destructors would free the same target at the end of the scope.
        text_object moved = std::move(scoped);
        EXPECT_EQ(moved.surface, kept);
    }
    EXPECT_FALSE(gfx.target_exists(kept)) << "an object going out of scope frees its picture";
}

}  // namespace
