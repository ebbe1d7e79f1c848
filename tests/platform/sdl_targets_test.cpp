// Shapes and render targets through the SDL backend, headless.
#include "sdl_fixture.hpp"

namespace {

using namespace sdl_testing;

// ==== shapes =======================================================================================

TEST_F(sdl_backend_test, rectangles_and_thick_lines_cover_their_area) {
    gfx->fill_rect(50, 60, 10, 20, white, 0.5);  // corners in either order
    gfx->draw_line(100, 300, 300, 300, 10, red, 1);
    gfx->draw_line(400, 100, 400, 400, 4, blue, 1);
    gfx->draw_line(500, 500, 600, 600, 0, white, 1);  // no width: nothing
    next_frame();
    EXPECT_TRUE(at(30, 40).near({128, 128, 128}, 2)) << at(30, 40);
    const box rect = ink(0, 0, 90, 90);
    EXPECT_EQ(rect.l, 10);
    EXPECT_EQ(rect.r, 49);
    EXPECT_EQ(rect.t, 20);
    EXPECT_EQ(rect.b, 59);

    const box h = ink(90, 280, 320, 320);
    EXPECT_NEAR(h.l, 100, 1);
    EXPECT_NEAR(h.r, 299, 1);
    EXPECT_NEAR(h.t, 295, 1);
    EXPECT_NEAR(h.b, 304, 1);
    EXPECT_TRUE(at(200, 300).near({255, 0, 0}, 2));

    const box v = ink(380, 90, 420, 420);
    EXPECT_NEAR(v.r - v.l + 1, 4, 1);
    EXPECT_NEAR(v.b - v.t + 1, 300, 1);
    EXPECT_TRUE(ink(480, 480, 620, 620).empty());
}

// ==== render targets ===============================================================================

TEST_F(sdl_backend_test, render_target_content_reaches_the_canvas) {
    const int t = gfx->target_create(100, 60);
    ASSERT_GE(t, 1);
    EXPECT_EQ(gfx->target_width(t), 100);
    EXPECT_EQ(gfx->target_height(t), 60);
    ASSERT_TRUE(gfx->target_push(t));
    gfx->clear(blue, 1);
    gfx->fill_rect(10, 10, 50, 50, red, 1);
    gfx->target_pop();
    gfx->fill_rect(0, 0, 20, 20, white, 1);  // back on the canvas
    gfx->draw_target(t, 200, 300, 1);
    gfx->draw_target(t, 400, 300, 0.5);
    next_frame();
    EXPECT_TRUE(at(10, 10).near({255, 255, 255}, 0));
    EXPECT_TRUE(at(205, 305).near({0, 0, 255}, 0)) << at(205, 305);
    EXPECT_TRUE(at(230, 330).near({255, 0, 0}, 0)) << at(230, 330);
    EXPECT_TRUE(at(430, 330).near({128, 0, 0}, 1)) << at(430, 330);
    const box placed = ink(150, 250, 350, 400);
    EXPECT_EQ(placed.l, 200);
    EXPECT_EQ(placed.r, 299);
    EXPECT_EQ(placed.t, 300);
    EXPECT_EQ(placed.b, 359);
    EXPECT_TRUE(at(100, 100).near({0, 0, 0}, 0));  // nothing leaked onto the canvas from the target
}

TEST_F(sdl_backend_test, nested_targets_return_to_the_one_below) {
    const int a = gfx->target_create(40, 40), b = gfx->target_create(40, 40);
    ASSERT_TRUE(gfx->target_push(a));
    gfx->clear(red, 1);
    ASSERT_TRUE(gfx->target_push(b));
    gfx->clear(blue, 1);
    gfx->target_pop();
    gfx->fill_rect(0, 0, 10, 10, white, 1);  // into a
    gfx->target_pop();
    gfx->target_pop();  // one too many: harmless
    gfx->draw_target(a, 0, 100, 1);
    gfx->draw_target(b, 100, 100, 1);
    next_frame();
    EXPECT_TRUE(at(5, 105).near({255, 255, 255}, 0));
    EXPECT_TRUE(at(30, 130).near({255, 0, 0}, 0));
    EXPECT_TRUE(at(105, 105).near({0, 0, 255}, 0));
    EXPECT_TRUE(ink(0, 0, 720, 99).empty());
}

TEST_F(sdl_backend_test, text_through_a_transparent_target_looks_like_text_on_the_canvas) {
    const int t = gfx->target_create(200, 40);
    ASSERT_TRUE(gfx->target_push(t));
    gfx->clear(black, 0);
    platform::text_style st;
    st.col = gold;
    gfx->draw_text(0, 0, "Золото", st);
    gfx->target_pop();
    gfx->clear(indigo, 1);
    gfx->draw_text(50, 100, "Золото", st);
    gfx->draw_target(t, 50, 200, 1);
    next_frame();
    int same_ink = 0, worst_edge = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) {
            const rgb direct = at(50 + x, 100 + y), via = at(50 + x, 200 + y);
            if (direct.near(of(indigo), 0)) {
                EXPECT_TRUE(via.near(of(indigo), 0)) << x << "," << y << " " << via;  // no box around it
            } else if (direct.near(of(gold), 0)) {
                same_ink += via.near(of(gold), 0);
            } else {
                // Antialiased edges pass through the target's alpha twice; a little darker, never a halo.
                worst_edge = std::max({worst_edge, std::abs(direct.r - via.r), std::abs(direct.g - via.g),
                                       std::abs(direct.b - via.b)});
            }
        }
    EXPECT_GT(same_ink, 50);
    EXPECT_LE(worst_edge, 64);
}

// Text into a target that holds only text is blended into pixels of our own; once anything else is drawn
// into it, SDL's renderer draws the text. Both must make the same picture, to the bit, faded text included.
TEST_F(sdl_backend_test, text_into_a_target_makes_the_picture_sdl_would) {
    const int ours = gfx->target_create(400, 90), sdls = gfx->target_create(400, 90);
    platform::text_style st;
    for (const int t : {ours, sdls}) {
        ASSERT_TRUE(gfx->target_push(t));
        gfx->clear(8421504, 0);  // the engine clears its pictures to grey, transparent
        if (t == sdls) gfx->fill_rect(0, 0, 1, 1, white, 0);  // nothing drawn, but by SDL's renderer
        st.col = gold, st.alpha = 1;
        gfx->draw_text(5, 5, "Золотой текст", st);
        st.col = red, st.alpha = 0.45;
        gfx->draw_text(8, 40, "Таро и туз", st);  // over the gold line's descenders too
        gfx->target_pop();
    }
    gfx->clear(indigo, 1);
    gfx->draw_target(ours, 0, 100, 1);
    gfx->draw_target(sdls, 0, 300, 1);
    next_frame();
    int differing = 0, ink_pixels = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 400; ++x) {
            differing += !at(x, 100 + y).near(at(x, 300 + y), 0);
            ink_pixels += !at(x, 300 + y).near(of(indigo), 0);
        }
    EXPECT_GT(ink_pixels, 500);
    EXPECT_EQ(differing, 0);
}

// On the software canvas a target is blended by hand; SDL's own blit, still used between targets, is the
// reference: the same target drawn into a canvas-sized target over the same background, then shown.
TEST_F(sdl_backend_test, targets_blend_onto_the_canvas_as_sdl_blends_them) {
    const int pic = gfx->target_create(300, 120), ref = gfx->target_create(720, 1280);
    ASSERT_GE(pic, 1);
    ASSERT_GE(ref, 1);
    ASSERT_TRUE(gfx->target_push(pic));
    gfx->clear(black, 0);
    gfx->fill_rect(0, 0, 300, 60, white, 0.4);
    gfx->fill_rect(200, 70, 290, 110, blue, 1);
    platform::text_style st;
    st.col = gold;
    gfx->draw_text(5, 15, "Золотой текст", st);
    st.col = red;
    st.alpha = 0.5;
    gfx->draw_text(5, 70, "Таро и туз", st);
    gfx->target_pop();

    const auto background = [&] {
        gfx->clear(indigo, 1);
        for (int k = 0; k < 8; ++k) gfx->fill_rect(k * 90, 0, k * 90 + 45, 1280, k % 2 ? white : red, 0.7);
    };
    const auto frame_pixels = [&] {
        std::vector<unsigned> px;
        px.reserve(720 * 1280);
        for (int y = 0; y < 1280; ++y)
            for (int x = 0; x < 720; ++x) px.push_back(gfx->pixel(x, y));
        return px;
    };
    background();
    next_frame();
    const std::vector<unsigned> plain = frame_pixels();

    const double nan = std::nan("");
    struct placing {
        double x, y, alpha;
        double sdl_x, sdl_y;  // where SDL is asked to put it: whole pixels, as the canvas rounds
        bool seen;
    };
    const placing cases[] = {
        {37, 51, 0.5, 37, 51, true},          {-90, -40, 1, -90, -40, true},  // past the top-left corner
        {-89.6, -40.4, 0.5, -90, -40, true},                                  // rounded like glyphs
        {600.6, 1230.4, 1, 601, 1230, true},                                  // past the bottom-right corner
        {-150, 1200, 0.25, -150, 1200, true}, {nan, 100, 1, nan, 100, false}, {1e300, 100, 1, 1e300, 100, false},
        {100, 100, 0, 100, 100, false},       {800, 100, 1, 800, 100, false},  // wholly off the canvas
    };
    for (const placing& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " alpha " << c.alpha);
        background();
        gfx->draw_target(pic, c.x, c.y, c.alpha);
        next_frame();
        const std::vector<unsigned> mine = frame_pixels();
        ASSERT_TRUE(gfx->target_push(ref));
        background();
        gfx->draw_target(pic, c.sdl_x, c.sdl_y, c.alpha);
        gfx->target_pop();
        gfx->draw_target(ref, 0, 0, 1);
        next_frame();
        const std::vector<unsigned> sdl = frame_pixels();
        int worst = 0;
        long changed = 0, strayed = 0;
        for (std::size_t i = 0; i < mine.size(); ++i) {
            for (int sh = 0; sh < 32; sh += 8)
                worst = std::max(worst, std::abs(int((mine[i] >> sh) & 255) - int((sdl[i] >> sh) & 255)));
            changed += mine[i] != plain[i];
            const double x = double(i % 720), y = double(i / 720);
            const bool inside = x >= c.sdl_x && x < c.sdl_x + 300 && y >= c.sdl_y && y < c.sdl_y + 120;
            strayed += !inside && mine[i] != plain[i];
        }
        // Unmodulated, SDL's blit divides by 256 where the sum divides by 255, and borrows between its
        // packed channels: it alone strays up to 4 from the exact sum. Its translucent fill of the
        // background truncates where the canvas's rounds: one more.
        EXPECT_LE(worst, c.alpha == 1 ? 5 : 3);
        EXPECT_EQ(strayed, 0);
        if (c.seen)
            EXPECT_GT(changed, 2000);
        else
            EXPECT_EQ(changed, 0);
    }

    // A target drawn again after being drawn into shows what it holds now, and once lost, nothing.
    gfx->draw_target(pic, 0, 0, 1);
    ASSERT_TRUE(gfx->target_push(pic));
    gfx->clear(red, 1);
    gfx->target_pop();
    gfx->draw_target(pic, 0, 200, 1);
    gfx->lose_all_targets();
    gfx->draw_target(pic, 0, 400, 1);
    next_frame();
    EXPECT_TRUE(at(250, 100).near({0, 0, 255}, 0)) << at(250, 100);
    EXPECT_TRUE(at(150, 210).near({255, 0, 0}, 0)) << at(150, 210);
    EXPECT_TRUE(at(150, 410).near({0, 0, 0}, 0)) << at(150, 410);
}

TEST_F(sdl_backend_test, ids_are_never_reused_and_bad_sizes_give_minus_one) {
    const int a = gfx->target_create(10, 10);
    gfx->target_free(a);
    gfx->target_free(a);  // twice: harmless
    const int b = gfx->target_create(10, 10);
    EXPECT_GT(b, a);
    EXPECT_FALSE(gfx->target_exists(a));
    EXPECT_FALSE(gfx->target_push(a));
    EXPECT_EQ(gfx->target_width(a), 0);
    EXPECT_EQ(gfx->target_create(0, 10), -1);
    EXPECT_EQ(gfx->target_create(10, -1), -1);
}

TEST_F(sdl_backend_test, losing_targets_makes_them_gone_and_says_so) {
    const int freed = gfx->target_create(10, 10), kept = gfx->target_create(30, 30);
    gfx->target_free(freed);
    ASSERT_TRUE(gfx->target_push(kept));
    gfx->clear(red, 1);
    gfx->target_pop();
    const int copy = gfx->sprite_from_target(kept, 0, 0, 30, 30, false, 0, 0);
    ASSERT_GE(copy, 1000);

    ASSERT_TRUE(gfx->target_push(kept));
    gfx->lose_all_targets();
    gfx->fill_rect(0, 0, 720, 1280, white, 1);  // into a lost target: reaches nothing
    gfx->target_pop();
    EXPECT_FALSE(gfx->target_exists(kept));
    EXPECT_FALSE(gfx->target_exists(freed));
    EXPECT_EQ(gfx->target_width(kept), 0);
    EXPECT_FALSE(gfx->target_push(kept));
    EXPECT_EQ(gfx->sprite_from_target(kept, 0, 0, 5, 5, false, 0, 0), -1);
    gfx->draw_target(kept, 0, 0, 1);

    std::vector<platform::input_event> events;
    gfx->poll_events(events);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().type, platform::input_event::kind::targets_lost);

    const int fresh = gfx->target_create(10, 10);
    EXPECT_GT(fresh, kept);
    EXPECT_TRUE(gfx->target_exists(fresh));
    gfx->draw_sprite(copy, 0, 100, 100, 1, 1, white, 1);  // a copy of a lost target survives it
    next_frame();
    EXPECT_TRUE(at(115, 115).near({255, 0, 0}, 0)) << at(115, 115);
    EXPECT_TRUE(at(50, 50).near({0, 0, 0}, 0)) << at(50, 50);
}

TEST_F(sdl_backend_test, sprite_from_target_copies_the_part_with_its_origin) {
    const int t = gfx->target_create(100, 100);
    ASSERT_TRUE(gfx->target_push(t));
    gfx->clear(blue, 1);
    gfx->fill_rect(0, 0, 50, 100, red, 1);
    gfx->target_pop();
    const int s = gfx->sprite_from_target(t, 40, 10, 20, 30, true, 10, 15);
    ASSERT_GE(s, 1000);
    const platform::sprite_info info = gfx->sprite(s);
    EXPECT_TRUE(info.exists);
    EXPECT_EQ(info.width, 20);
    EXPECT_EQ(info.height, 30);
    EXPECT_EQ(info.xorigin, 10);
    EXPECT_EQ(info.frames, 1);
    const int clipped = gfx->sprite_from_target(t, 90, 90, 50, 50, false, 0, 0);
    EXPECT_GT(clipped, s);
    EXPECT_EQ(gfx->sprite(clipped).width, 10);
    EXPECT_EQ(gfx->sprite_from_target(t, 200, 200, 5, 5, false, 0, 0), -1);

    gfx->draw_sprite(s, 0, 300, 300, 1, 1, white, 1);   // covers 290..310 x 285..315
    gfx->draw_sprite(s, 0, 500, 300, -1, 1, white, 1);  // mirrored about x 500: blue left, red right
    next_frame();
    const box k = ink(250, 250, 350, 350);
    EXPECT_EQ(k.l, 290);
    EXPECT_EQ(k.r, 309);
    EXPECT_EQ(k.t, 285);
    EXPECT_EQ(k.b, 314);
    EXPECT_TRUE(at(295, 300).near({255, 0, 0}, 0));
    EXPECT_TRUE(at(305, 300).near({0, 0, 255}, 0));
    EXPECT_TRUE(at(495, 300).near({0, 0, 255}, 0));
    EXPECT_TRUE(at(505, 300).near({255, 0, 0}, 0));
}

TEST_F(sdl_backend_test, absurd_arguments_draw_nothing_and_never_crash) {
    define_three_colour(3, 40, 20);
    const double nan = std::nan(""), inf = HUGE_VAL, far = 1e300;
    platform::text_style st;
    const int t = gfx->target_create(10, 10);
    for (const double v : {nan, inf, -inf, far, -far}) {
        SCOPED_TRACE(v);
        gfx->draw_text(v, 10, "Таро", st);
        gfx->draw_text(10, v, "Таро", st);
        gfx->draw_sprite(3, 0, v, 10, 1, 1, white, 1);
        gfx->draw_sprite(3, 0, 10, 10, v, 1, white, 1);
        gfx->draw_sprite_part(3, 0, 0, 0, 40, 20, 10, 10, 1, v, white, 1);
        gfx->draw_sprite_part(3, 0, v, 0, 40, 20, 10, 10, 1, 1, white, 1);
        gfx->fill_rect(v, 0, 100, 100, white, 1);
        gfx->draw_line(0, 0, v, 100, 4, white, 1);
        gfx->draw_line(0, 0, 100, 100, v, white, 1);
        gfx->draw_target(t, v, 0, 1);
    }
    next_frame();
    EXPECT_TRUE(ink(0, 0, 720, 1280).empty());

    EXPECT_EQ(gfx->target_create(1 << 30, 1 << 30), -1);  // no gigabytes for a slip of a number
    EXPECT_EQ(gfx->target_create(100000, 1), -1);
    EXPECT_EQ(gfx->sprite_from_target(t, 2147483000, 0, 2147483000, 5, false, 0, 0), -1);
    const int s = gfx->sprite_from_target(t, -2147483000, -5, 2147483647, 2147483647, false, 0, 0);
    ASSERT_GE(s, 1000);
    EXPECT_EQ(gfx->sprite(s).width, 10);
    EXPECT_EQ(gfx->sprite(s).height, 10);
}

}  // namespace
