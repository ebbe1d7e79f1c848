// Sprites through the SDL backend, headless: where they land, how they are composed and clipped.
#include "sdl_fixture.hpp"
#include "sdl_internal.hpp"

#include <chrono>
#include <functional>
#include <thread>

namespace {

using namespace sdl_testing;

// ==== sprites ======================================================================================

TEST_F(sdl_backend_test, sprite_lands_on_its_origin_at_every_scale_and_mirrors) {
    define_three_colour(7, 400, 200);
    const rgb r{255, 0, 0}, g{0, 255, 0}, b{0, 0, 255}, none{0, 0, 0};
    struct probe {
        int x, y;
        rgb want;
    };
    struct scenario {
        const char* what;
        double xs, ys;
        colour blend;
        double alpha;
        std::vector<probe> probes;
    };
    // Drawn at (360, 640) with the origin at the centre. At 0.25 the sprite covers 310..410 x 615..665,
    // the green band 615..627.
    // clang-format off
    const std::vector<scenario> cases = {
        {"quarter", 0.25, 0.25, white, 1,
         {{335, 650, r}, {385, 650, b}, {360, 620, g}, {305, 650, none}, {335, 670, none}, {415, 650, none}}},
        {"mirrored", -0.25, 0.25, white, 1, {{335, 650, b}, {385, 650, r}, {360, 620, g}}},
        {"upside down", 0.25, -0.25, white, 1, {{335, 630, r}, {385, 630, b}, {360, 660, g}}},
        {"full size", 1, 1, white, 1,
         {{260, 700, r}, {460, 700, b}, {360, 550, g}, {155, 700, none}, {360, 745, none}}},
        {"enlarged", 1.5, 1.5, white, 1, {{100, 700, r}, {620, 700, b}, {360, 500, g}, {55, 700, none}}},
        {"smallest level", 0.07, 0.07, white, 1, {{352, 643, r}, {368, 643, b}, {340, 643, none}}},
        {"stretched", 0.5, 0.25, white, 1, {{290, 650, r}, {430, 650, b}, {255, 650, none}}},
        {"blended", 0.25, 0.25, make_colour_rgb(128, 128, 128), 1, {{335, 650, {128, 0, 0}}, {385, 650, {0, 0, 128}}}},
        {"half alpha", 0.25, 0.25, white, 0.5, {{335, 650, {128, 0, 0}}, {360, 620, {0, 128, 0}}}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gfx->draw_sprite(7, 0, 360, 640, c.xs, c.ys, c.blend, c.alpha);
        next_frame();
        for (const auto& p : c.probes)
            EXPECT_TRUE(at(p.x, p.y).near(p.want, 8)) << p.x << "," << p.y << ": " << at(p.x, p.y);
    }
}

TEST_F(sdl_backend_test, sprites_are_composed_at_the_resolution_they_are_drawn) {
    // White and black stripes 4 px wide at full size: 1 px wide at a quarter. Composed at a smaller
    // level and enlarged, or at full size and shrunk, they would blur to grey.
    gfx->define_sprite(4, stripes());
    for (const double s : {0.25, 0.5}) {
        SCOPED_TRACE(s);
        gfx->draw_sprite(4, 0, 100, 100, s, s, white, 1);
        next_frame();
        const int stripe = static_cast<int>(4 * s);
        int weak = 0;
        for (int x = 110; x < 180; ++x) weak += std::abs(at(x, 120).r - at(x + stripe, 120).r) < 200;
        EXPECT_EQ(weak, 0);
    }
}

// A level's sides are rounded one by one: the picture still fills it to its last row and column, so that
// an opaque backdrop lets nothing beneath it through its edges (with a uniform scale, 720 x 1280 at
// 608 x 1081 would end 0.1 px short of the bottom). Single quotes and other attributes of the root stay.
TEST_F(sdl_backend_test, a_picture_fills_its_level_to_the_last_row_and_column) {
    using namespace platform::sdl::detail;
    const std::string path = write("opaque.svg",
                                   "<svg xmlns='http://www.w3.org/2000/svg' width='720' height='1280' "
                                   "viewBox='0 0 720 1280' preserveAspectRatio='xMidYMid'><rect "
                                   "width='720' height='1280' fill='#336699'/></svg>");
    const svg_files files{{path, svg_file{path, read_svg(path), false}}};
    platform::sprite_def d;
    d.name = "opaque";
    d.width = 720;
    d.height = 1280;
    d.frames = {{platform::svg_layer{path, 0, 0, 720, 1280}}};
    layer_cache cache(1u << 20);
    // 412 x 915 and 915 x 412 at 2.625, the picker's grid, a slot.
    for (const double s : {1.50139, 0.84444, 0.14, 0.25}) {
        SCOPED_TRACE(s);
        const surface_ptr pic = compose(prepare_frame(d, 0, s, nullptr, files), cache);
        ASSERT_EQ(pic->w, level_extent(720, s));
        ASSERT_EQ(pic->h, level_extent(1280, s));
        int clear = 0;
        const auto alpha = [&](int x, int y) {
            return static_cast<const Uint8*>(pic->pixels)[y * pic->pitch + x * 4 + 3];
        };
        for (int x = 0; x < pic->w; ++x) clear += alpha(x, pic->h - 1) != 255;
        for (int y = 0; y < pic->h; ++y) clear += alpha(pic->w - 1, y) != 255;
        EXPECT_EQ(clear, 0);
    }
}

// Composing in the background: a frame draws the nearest level composed, scaled, or nothing, and never
// waits, and says it is not complete; once the level arrives the picture is the one composed inline.
// Render targets and a level prepared ahead are drawn exact from their first frame.
TEST_F(sdl_backend_test, art_composed_in_the_background_never_waits_and_ends_as_inline) {
    const platform::sprite_def d = stripes();
    platform::sdl::options o;
    o.headless = true;
    o.art = platform::sdl::options::composing::in_background;
    platform::sdl::sdl_backend bg(o);
    for (platform::sdl::sdl_backend* b : {gfx.get(), &bg}) {
        b->define_sprite(4, d);
        b->define_sprite(5, d);
        b->define_sprite(6, d);
    }
    const auto frame = [](platform::sdl::sdl_backend& b, const std::function<void()>& draw) {
        b.begin_frame();
        draw();
        b.end_frame();
    };
    const auto same = [&](int x0, int y0, int x1, int y1) {
        int differ = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) differ += gfx->pixel(x, y) != bg.pixel(x, y);
        return differ;
    };
    const auto stripes = [](platform::sdl::sdl_backend& b, int id, double s) {
        b.draw_sprite(id, 0, 100, 100, s, s, white, 1);
    };
    // The first frame shown waits: nothing is on screen yet.
    frame(bg, [&] { stripes(bg, 4, 0.25); });
    gfx->draw_sprite(4, 0, 100, 100, 0.25, 0.25, white, 1);
    next_frame();
    EXPECT_EQ(same(100, 100, 200, 150), 0);
    EXPECT_TRUE(bg.frame_complete());

    // A new size: the quarter level enlarged first (grey, not stripes), the half level once it is made.
    gfx->draw_sprite(4, 0, 100, 100, 0.5, 0.5, white, 1);
    next_frame();
    frame(bg, [&] { stripes(bg, 4, 0.5); });
    EXPECT_GT(same(100, 100, 300, 200), 1000);
    EXPECT_FALSE(bg.frame_complete()) << "a stand-in";
    int frames = 0;
    for (; frames < 500 && same(100, 100, 300, 200) != 0; ++frames) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        frame(bg, [&] { stripes(bg, 4, 0.5); });
    }
    EXPECT_LT(frames, 500) << "the half level never arrived";
    EXPECT_TRUE(bg.frame_complete());

    // Never composed at all: nothing, until it is.
    frame(bg, [&] { stripes(bg, 5, 0.5); });
    EXPECT_FALSE(bg.frame_complete()) << "left out";
    int ink = 0;
    for (int y = 100; y < 200; ++y)
        for (int x = 100; x < 300; ++x) ink += of_pixel(bg.pixel(x, y)).max() > 24;
    EXPECT_EQ(ink, 0);

    // Into a render target it is composed at once, as the picture there is kept.
    for (platform::sdl::sdl_backend* b : {gfx.get(), &bg}) {
        const int t = b->target_create(400, 200);
        if (b != gfx.get()) b->begin_frame();
        b->target_push(t);
        b->draw_sprite(6, 0, 0, 0, 0.5, 0.5, white, 1);
        b->target_pop();
        b->draw_target(t, 100, 100, 1);
        if (b == gfx.get())
            next_frame();
        else
            b->end_frame();
    }
    EXPECT_EQ(same(100, 100, 300, 200), 0);

    // Prepared ahead: exact from its first frame.
    bg.prepare_sprite(5, 0, 0.25);
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        frame(bg, [] {});
    }
    frame(bg, [&] { stripes(bg, 5, 0.25); });
    EXPECT_TRUE(bg.frame_complete());
    gfx->draw_sprite(5, 0, 100, 100, 0.25, 0.25, white, 1);
    next_frame();
    EXPECT_EQ(same(100, 100, 200, 150), 0);
}

// A first frame held for its art (the browser's start-up) composes nothing inline: it is not shown until
// the composer has every level it draws, and then it is the picture composed inline. Later frames never
// wait.
TEST_F(sdl_backend_test, a_first_frame_held_for_its_art_is_shown_once_composed_as_inline) {
    const platform::sprite_def d = stripes();
    platform::sdl::options o;
    o.headless = true;
    o.art = platform::sdl::options::composing::in_background;
    platform::sdl::sdl_backend bg(o);
    bg.hold_first_frame_for_art();
    for (platform::sdl::sdl_backend* b : {gfx.get(), &bg}) {
        b->define_sprite(4, d);
        b->define_sprite(5, d);
    }
    EXPECT_TRUE(bg.show_held_frame()) << "nothing is held before a frame";
    bg.begin_frame();
    bg.draw_sprite(4, 0, 100, 100, 0.25, 0.25, white, 1);
    bg.draw_sprite(5, 0, 300, 100, 0.5, 0.5, white, 1);
    bg.end_frame();
    EXPECT_FALSE(bg.frame_presented());
    EXPECT_EQ(bg.frames_presented(), 0u);
    int looks = 0;
    for (; looks < 1000 && !bg.show_held_frame(); ++looks)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_LT(looks, 1000) << "the held frame was never shown";
    EXPECT_TRUE(bg.frame_presented());
    EXPECT_EQ(bg.frames_presented(), 1u);
    gfx->draw_sprite(4, 0, 100, 100, 0.25, 0.25, white, 1);
    gfx->draw_sprite(5, 0, 300, 100, 0.5, 0.5, white, 1);
    next_frame();
    int differ = 0;
    for (int y = 100; y < 200; ++y)
        for (int x = 100; x < 500; ++x) differ += gfx->pixel(x, y) != bg.pixel(x, y);
    EXPECT_EQ(differ, 0);

    // The next frame draws a level never composed: it is shown at once, without it.
    bg.begin_frame();
    bg.draw_sprite(4, 0, 100, 100, 0.25, 0.25, white, 1);
    bg.draw_sprite(5, 0, 300, 100, 1, 1, white, 1);
    bg.end_frame();
    EXPECT_TRUE(bg.frame_presented());
    EXPECT_TRUE(bg.show_held_frame());
}

// A frame that first draws several levels composes them side by side on worker threads; each must be
// the picture it is when composed alone, in a frame of its own.
TEST_F(sdl_backend_test, levels_first_drawn_together_are_the_pictures_each_is_alone) {
    platform::sdl::options o;
    o.headless = true;
    platform::sdl::sdl_backend alone(o);
    const platform::sprite_def d = stripes();
    for (platform::sdl::sdl_backend* b : {gfx.get(), &alone})
        for (int id = 4; id < 8; ++id) b->define_sprite(id, d);
    define_three_colour(8, 40, 20);
    const auto draw = [](platform::sdl::sdl_backend& b, int id) {
        const double k = 0.2 + 0.15 * (id - 4);
        b.draw_sprite(id, 0, 20 + 130.0 * (id - 4), 300 + 40.0 * (id - 4), k, k * 1.3, white, 1);
    };
    for (int id = 4; id < 8; ++id) draw(*gfx, id);
    gfx->draw_sprite(8, 0, 360, 700, 3, 3, white, 1);
    next_frame();
    alone.define_sprite(8, [&] {
        platform::sprite_def t;
        t.name = "three";
        t.width = 40, t.height = 20, t.xorigin = 20, t.yorigin = 10;
        t.frames = {{platform::svg_layer{(dir_ / "three.svg").string(), 0, 0, 40, 20}}};
        return t;
    }());
    for (int id = 4; id < 8; ++id) {
        alone.begin_frame();
        draw(alone, id);
        alone.end_frame();
    }
    alone.begin_frame();
    for (int id = 4; id < 8; ++id) draw(alone, id);
    alone.draw_sprite(8, 0, 360, 700, 3, 3, white, 1);
    alone.end_frame();
    int differ = 0, lit = 0;
    for (int y = 0; y < 1280; y += 2)
        for (int x = 0; x < 720; ++x) {
            differ += gfx->pixel(x, y) != alone.pixel(x, y);
            lit += (gfx->pixel(x, y) & 0xFFFFFFu) != 0;
        }
    EXPECT_GT(lit, 10000);
    EXPECT_EQ(differ, 0);
}

TEST_F(sdl_backend_test, half_transparent_layers_keep_their_colour) {
    // Layers are laid over each other with straight alpha: half-covered pixels must not darken.
    const auto half = [&](const char* name, const char* fill) {
        return write(name, std::string("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'>"
                                       "<rect width='10' height='10' fill='") +
                               fill + "' fill-opacity='0.5'/></svg>");
    };
    platform::sprite_def d;
    d.name = "veils";
    d.width = d.height = 20;
    d.frames = {{platform::svg_layer{half("white.svg", "#ffffff"), 0, 0, 20, 20}},
                {platform::svg_layer{half("red.svg", "#ff0000"), 0, 0, 20, 20},
                 platform::svg_layer{half("white2.svg", "#ffffff"), 0, 0, 20, 20}}};
    gfx->define_sprite(6, d);
    gfx->draw_sprite(6, 0, 0, 0, 1, 1, white, 1);
    gfx->draw_sprite(6, 1, 40, 0, 1, 1, white, 1);
    next_frame();
    EXPECT_TRUE(at(10, 10).near({128, 128, 128}, 2)) << at(10, 10);
    // White at one half over red at one half: three quarters covered, a pink of (255, 170, 170).
    EXPECT_TRUE(at(50, 10).near({191, 128, 128}, 3)) << at(50, 10);
}

TEST_F(sdl_backend_test, sprite_part_is_clipped_to_the_sprite_without_stretching) {
    define_three_colour(3, 40, 20);
    // The lower right quarter: blue only, its corner at (100, 100).
    gfx->draw_sprite_part(3, 0, 20, 10, 20, 10, 100, 100, 1, 1, white, 1);
    // A part reaching 10 px left of the sprite: its first 10 px are empty, the sprite's left half follows.
    gfx->draw_sprite_part(3, 0, -10, 10, 30, 10, 300, 100, 1, 1, white, 1);
    // The same part twice as large and mirrored: it runs leftwards from x 600.
    gfx->draw_sprite_part(3, 0, 0, 10, 20, 10, 600, 300, -2, 2, white, 1);
    next_frame();
    const box blue_part = ink(90, 90, 140, 120);
    EXPECT_EQ(blue_part.l, 100);
    EXPECT_EQ(blue_part.r, 119);
    EXPECT_EQ(blue_part.t, 100);
    EXPECT_EQ(blue_part.b, 109);
    EXPECT_TRUE(at(110, 105).near({0, 0, 255}, 4)) << at(110, 105);

    const box clipped = ink(290, 90, 340, 120);
    EXPECT_EQ(clipped.l, 310);
    EXPECT_EQ(clipped.r, 329);
    EXPECT_TRUE(at(320, 105).near({255, 0, 0}, 4)) << at(320, 105);

    const box mirrored = ink(540, 290, 620, 330);
    EXPECT_EQ(mirrored.l, 560);
    EXPECT_EQ(mirrored.r, 599);
    EXPECT_EQ(mirrored.b - mirrored.t + 1, 20);
}

TEST_F(sdl_backend_test, frames_wrap_and_unknown_sprites_draw_nothing) {
    platform::sprite_def d;
    d.name = "two frames";
    d.width = d.height = 20;
    const auto red_svg = write("r.svg",
                               "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 1 1'>"
                               "<rect width='1' height='1' fill='#ff0000'/></svg>");
    const auto blue_svg = write("b.svg",
                                "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 1 1'>"
                                "<rect width='1' height='1' fill='#0000ff'/></svg>");
    d.frames = {{platform::svg_layer{red_svg, 0, 0, 20, 20}}, {platform::svg_layer{blue_svg, 0, 0, 20, 20}}};
    gfx->define_sprite(5, d);
    EXPECT_EQ(gfx->sprite(5).frames, 2);
    EXPECT_FALSE(gfx->sprite(6).exists);
    gfx->draw_sprite(5, 3, 0, 0, 1, 1, white, 1);    // 3 mod 2: blue
    gfx->draw_sprite(5, -2, 40, 0, 1, 1, white, 1);  // -2 mod 2: red
    gfx->draw_sprite(6, 0, 80, 0, 1, 1, white, 1);
    next_frame();
    EXPECT_TRUE(at(10, 10).near({0, 0, 255}, 2)) << at(10, 10);
    EXPECT_TRUE(at(50, 10).near({255, 0, 0}, 2)) << at(50, 10);
    EXPECT_TRUE(ink(70, 0, 720, 40).empty());
}

TEST_F(sdl_backend_test, text_layers_are_typeset_centred_and_shrunk_to_their_width) {
    platform::sprite_def d;
    d.name = "labelled";
    d.width = 300;
    d.height = 100;
    const auto back = write("dark.svg", dark_svg);
    d.frames = {{platform::svg_layer{back, 0, 0, 300, 100}, platform::text_layer{0, "Ж", 150, 50, white, 0}},
                {platform::svg_layer{back, 0, 0, 300, 100},
                 platform::text_layer{0, "Императрица и Император", 150, 50, white, 80}}};
    gfx->define_sprite(2, d);
    for (const double s : {1.0, 0.5}) {
        SCOPED_TRACE(s);
        gfx->draw_sprite(2, 0, 0, 0, s, s, white, 1);
        gfx->draw_sprite(2, 1, 0, 400, s, s, white, 1);
        next_frame();
        // Only the letter is brighter than the dark backdrop (32, 32, 32).
        const box letter = ink(0, 0, 300, 100, 64);
        ASSERT_FALSE(letter.empty());
        EXPECT_NEAR((letter.l + letter.r) / 2.0, 150 * s, 3);
        EXPECT_NEAR((letter.t + letter.b) / 2.0, 50 * s, 6);
        EXPECT_LT(letter.r - letter.l, 40 * s);

        const box line = ink(0, 400, 300, 500, 64);
        ASSERT_FALSE(line.empty());
        EXPECT_GE(line.l, (150 - 40) * s - 1);
        EXPECT_LE(line.r, (150 + 40) * s + 1);
        EXPECT_GT(line.r - line.l, 70 * s);
    }
}

}  // namespace

namespace {

// A canvas-sized sprite of one picture, the way a backdrop is defined.
platform::sprite_def backdrop_of(const std::string& svg) {
    platform::sprite_def d;
    d.name = "backdrop";
    d.width = 720;
    d.height = 1280;
    d.frames = {{platform::svg_layer{svg, 0, 0, 720, 1280}}};
    return d;
}

}  // namespace

// The backdrop composed on a thread beside start-up is the very picture its first frame would compose, at
// 1x and 2x; redefined with other art before that frame, the new art is drawn, not the old picture.
TEST_F(sdl_backend_test, a_backdrop_composed_ahead_is_the_picture_composed_when_drawn) {
    const std::string fon = std::string(TAROT_SHARE_DIR) + "/assets/fon.svg";
    const platform::sprite_def other =
        backdrop_of(write("other.svg", "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 720 1280'>"
                                       "<rect width='720' height='1280' fill='#305080'/></svg>"));
    struct row {
        const char* what;
        int w, h;
        bool redefined;
    };
    for (const row& c : {row{"1x", 720, 1280, false}, row{"2x", 1440, 2560, false}, row{"redefined", 720, 1280, true}}) {
        SCOPED_TRACE(c.what);
        const auto first_frame = [&](bool ahead) {
            platform::sdl::options o;
            o.headless = true;
            o.output_w = c.w, o.output_h = c.h;
            if (ahead) o.backdrop_id = 10, o.backdrop = backdrop_of(fon);
            auto b = std::make_unique<platform::sdl::sdl_backend>(o);
            b->define_sprite(10, c.redefined ? other : backdrop_of(fon));
            b->begin_frame();
            b->draw_sprite(10, 0, 0, 0, 1, 1, white, 1);
            b->end_frame();
            return b;
        };
        const auto ahead = first_frame(true), inline_ = first_frame(false);
        int differ = 0;
        for (int y = 0; y < c.h; y += 3)
            for (int x = 0; x < c.w; x += 3) differ += ahead->pixel(x, y) != inline_->pixel(x, y);
        EXPECT_EQ(differ, 0);
        EXPECT_EQ(of_pixel(ahead->pixel(360, 640)) == (rgb{0x30, 0x50, 0x80}), c.redefined);
    }
}
