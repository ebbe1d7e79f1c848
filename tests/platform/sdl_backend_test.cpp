// Real frames through the SDL backend, headless: pixels where they matter, with real fonts and small SVGs.
#include "platform/sdl_backend.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define TAROT_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAROT_TEST_ASAN 1
#endif
#endif

namespace {

using platform::colour;
using platform::make_colour_rgb;
namespace fs = std::filesystem;

const std::string share_dir = TAROT_SHARE_DIR;
const std::string regular_font = share_dir + "/fonts/EBGaramond12-Regular.otf";
const std::string italic_font = share_dir + "/fonts/EBGaramond12-Italic.otf";

constexpr colour gold = 4238029;  // 205, 170, 64
constexpr colour red = 255, blue = 16711680, white = 16777215, black = 0;
constexpr colour indigo = make_colour_rgb(36, 27, 79);

// A 40 x 20 picture: red left half, blue right half, a green band over the top quarter.
const char* const three_colour_svg =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 40 20'>"
    "<rect x='0' y='0' width='20' height='20' fill='#ff0000'/>"
    "<rect x='20' y='0' width='20' height='20' fill='#0000ff'/>"
    "<rect x='0' y='0' width='40' height='5' fill='#00ff00'/></svg>";
const char* const dark_svg =
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 10 10'><rect width='10' height='10' "
    "fill='#202020'/></svg>";

struct rgb {
    int r = 0, g = 0, b = 0;
    bool near(rgb o, int tol) const {
        return std::abs(r - o.r) <= tol && std::abs(g - o.g) <= tol && std::abs(b - o.b) <= tol;
    }
    int max() const { return std::max({r, g, b}); }
};
rgb of(colour c) { return {c & 255, (c >> 8) & 255, (c >> 16) & 255}; }
rgb of_pixel(unsigned p) { return {int(p & 255), int((p >> 8) & 255), int((p >> 16) & 255)}; }
std::ostream& operator<<(std::ostream& os, rgb c) { return os << '(' << c.r << ", " << c.g << ", " << c.b << ')'; }

struct box {
    int l = 1 << 30, t = 1 << 30, r = -1, b = -1;  // inclusive
    bool empty() const { return r < 0; }
};

// The characters (code points) of valid UTF-8, each as its own string.
std::vector<std::string> characters(const std::string& s) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = 1;
        while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

class sdl_backend_test : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() / ("sdl_backend_test_" + std::to_string(getpid()) + "_" + info->name());
        fs::create_directories(dir_);
        platform::sdl::options o;
        o.headless = true;
        gfx = std::make_unique<platform::sdl::sdl_backend>(o);
        gfx->define_font(0, {"f_norm", regular_font, 30});
        gfx->define_font(1, {"f_norm_italic", italic_font, 30});
        gfx->define_font(3, {"f_norm_bold", regular_font, 30, true});  // the Regular emboldened
        gfx->begin_frame();
    }
    void TearDown() override {
        gfx.reset();
        fs::remove_all(dir_);
    }

    std::string write(const std::string& name, const std::string& text) {
        const auto path = (dir_ / name).string();
        std::ofstream(path) << text;
        return path;
    }

    // The three-colour picture as a sprite of w x h, origin at its centre.
    void define_three_colour(int id, int w, int h) {
        platform::sprite_def d;
        d.name = "three";
        d.width = w;
        d.height = h;
        d.xorigin = w / 2.0;
        d.yorigin = h / 2.0;
        d.frames = {{platform::svg_layer{write("three.svg", three_colour_svg), 0, 0, double(w), double(h)}}};
        gfx->define_sprite(id, d);
    }

    // White stripes 4 px wide, 4 apart, on a clear 400 x 200 sprite.
    platform::sprite_def stripes() {
        std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 400 200'>";
        for (int x = 0; x < 400; x += 8)
            svg += "<rect x='" + std::to_string(x) + "' y='0' width='4' height='200' fill='#ffffff'/>";
        svg += "</svg>";
        platform::sprite_def d;
        d.name = "stripes";
        d.width = 400;
        d.height = 200;
        d.frames = {{platform::svg_layer{write("stripes.svg", svg), 0, 0, 400, 200}}};
        return d;
    }

    rgb at(int x, int y) { return of_pixel(gfx->pixel(x, y)); }

    // Bounds of the pixels of the finished frame inside [x0, x1) x [y0, y1) brighter than `floor`.
    box ink(int x0, int y0, int x1, int y1, int floor = 24) {
        box k;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (at(x, y).max() > floor) {
                    k.l = std::min(k.l, x), k.r = std::max(k.r, x);
                    k.t = std::min(k.t, y), k.b = std::max(k.b, y);
                }
        return k;
    }

    void next_frame() {
        gfx->end_frame();
        gfx->begin_frame();
    }

    fs::path dir_;
    std::unique_ptr<platform::sdl::sdl_backend> gfx;
};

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

// Composing in the background: a frame draws the nearest level composed, scaled, or nothing, and never
// waits; once the level arrives the picture is the one composed inline. Render targets and a level
// prepared ahead are drawn exact from their first frame.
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

    // A new size: the quarter level enlarged first (grey, not stripes), the half level once it is made.
    gfx->draw_sprite(4, 0, 100, 100, 0.5, 0.5, white, 1);
    next_frame();
    frame(bg, [&] { stripes(bg, 4, 0.5); });
    EXPECT_GT(same(100, 100, 300, 200), 1000);
    int frames = 0;
    for (; frames < 500 && same(100, 100, 300, 200) != 0; ++frames) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        frame(bg, [&] { stripes(bg, 4, 0.5); });
    }
    EXPECT_LT(frames, 500) << "the half level never arrived";

    // Never composed at all: nothing, until it is.
    frame(bg, [&] { stripes(bg, 5, 0.5); });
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
    gfx->draw_sprite(5, 0, 100, 100, 0.25, 0.25, white, 1);
    next_frame();
    EXPECT_EQ(same(100, 100, 200, 150), 0);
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

// ==== text =========================================================================================

TEST_F(sdl_backend_test, widths_add_up_per_character) {
    const auto w = [&](const char* s) { return gfx->text_width(0, s); };
    EXPECT_GT(w("А"), 0);
    EXPECT_EQ(w("АБ"), w("А") + w("Б"));
    EXPECT_EQ(w("AV"), w("A") + w("V"));  // a kerning pair in the font
    EXPECT_EQ(w("fi"), w("f") + w("i"));  // a ligature in the font
    const std::string line = "Гадание на картах Таро: прошлое, настоящее и будущее.";
    double sum = 0;
    for (const auto& c : characters(line)) sum += gfx->text_width(0, c);
    EXPECT_EQ(w(line.c_str()), sum);
    EXPECT_EQ(gfx->line_height(0), 30);                // TTF_FontHeight of EB Garamond at 30 px
    EXPECT_NE(gfx->text_width(1, "Таро"), w("Таро"));  // each font has its own advances
    EXPECT_GT(gfx->text_width(3, "Таро"), w("Таро"));  // emboldened glyphs are wider
    EXPECT_EQ(gfx->text_width(3, "АБ"), gfx->text_width(3, "А") + gfx->text_width(3, "Б"));
}

TEST_F(sdl_backend_test, invalid_utf8_measures_as_replacement_characters) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct utf8_case {
        const char* what;
        std::string bytes, same_as;
    };
    const std::vector<utf8_case> cases = {
        {"stray byte", "\xFF", fffd},
        {"lone continuation", std::string("\x80") + "A", fffd + "A"},
        {"truncated at the end", "Я\xD0", "Я" + fffd},
        {"truncated before a letter", std::string("\xE2\x82") + "A",
         fffd + fffd + "A"},  // one per byte, as the engine counts
        {"overlong", "\xC0\xAF", fffd + fffd},
        {"surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
    };
    for (const auto& c : cases) EXPECT_EQ(gfx->text_width(0, c.bytes), gfx->text_width(0, c.same_as)) << c.what;
}

TEST_F(sdl_backend_test, gold_string_is_gold_inside_its_line_box_and_nowhere_else) {
    platform::text_style st;
    st.col = gold;
    gfx->clear(indigo, 1);
    gfx->draw_text(100, 400, "Золото", st);
    next_frame();
    const double w = gfx->text_width(0, "Золото"), h = gfx->line_height(0);
    int gold_pixels = 0, off_hue = 0, outside = 0;
    const rgb bg = of(indigo), want = of(gold);
    for (int y = 300; y < 520; ++y)
        for (int x = 0; x < 400; ++x) {
            const rgb p = at(x, y);
            if (p.near(bg, 0)) continue;
            if (x < 99 || x > 100 + w + 1 || y < 400 || y >= 400 + h) ++outside;
            if (p.near(want, 6)) ++gold_pixels;
            // Every edge pixel lies between the backdrop and gold: red and green rise, blue falls (give or
            // take SDL's rounding).
            if (p.r < bg.r - 1 || p.g < bg.g - 1 || p.b > bg.b + 1) ++off_hue;
        }
    EXPECT_GT(gold_pixels, 50);
    EXPECT_EQ(off_hue, 0);
    EXPECT_EQ(outside, 0);
}

TEST_F(sdl_backend_test, text_alpha_scales_its_cover_on_the_canvas_and_in_targets) {
    platform::text_style st;
    const int t = gfx->target_create(100, 60);
    for (const double alpha : {1.0, 0.5, 0.0}) {
        SCOPED_TRACE(alpha);
        st.alpha = alpha;
        gfx->draw_text(100, 100, "Ж", st);
        ASSERT_TRUE(gfx->target_push(t));
        gfx->clear(black, 1);
        gfx->draw_text(0, 0, "Ж", st);
        gfx->target_pop();
        gfx->draw_target(t, 300, 100, 1);
        next_frame();
        int canvas_max = 0, target_max = 0;
        for (int y = 90; y < 160; ++y)
            for (int x = 0; x < 100; ++x) {
                canvas_max = std::max(canvas_max, at(100 + x - 10, y).max());
                target_max = std::max(target_max, at(300 + x, y).max());
            }
        EXPECT_NEAR(canvas_max, 255 * alpha, 2);
        EXPECT_NEAR(target_max, 255 * alpha, 2);
    }
}

TEST_F(sdl_backend_test, alignment_moves_the_box_by_its_width_and_height) {
    platform::text_style st;
    const std::string s = "Золото";
    const double w = gfx->text_width(0, s), h = gfx->line_height(0);
    for (int ha = 0; ha < 3; ++ha)
        for (int va = 0; va < 3; ++va) {
            SCOPED_TRACE(testing::Message() << "halign " << ha << " valign " << va);
            st.halign = ha;
            st.valign = va;
            gfx->draw_text(360, 640, s, st);
            next_frame();
            const double left = 360 - w * ha / 2, top = 640 - h * va / 2;
            const box k = ink(200, 540, 520, 740);
            ASSERT_FALSE(k.empty());
            EXPECT_NEAR(k.l, left, 3);
            EXPECT_NEAR(k.r + 1, left + w, 3);
            EXPECT_GE(k.t, top);
            EXPECT_LE(k.b, top + h);
        }
}

TEST_F(sdl_backend_test, glyphs_sit_where_their_metrics_put_them) {
    ASSERT_EQ(TTF_Init(), 0);
    TTF_Font* fonts[4] = {TTF_OpenFont(regular_font.c_str(), 30), TTF_OpenFont(italic_font.c_str(), 30), nullptr,
                          TTF_OpenFont(regular_font.c_str(), 30)};
    ASSERT_TRUE(fonts[0] && fonts[1] && fonts[3]);
    TTF_SetFontStyle(fonts[3], TTF_STYLE_BOLD);
    struct glyph_case {
        int font;
        const char* text;
        Uint32 cp;
    };
    // Above the ascent (Й, Å), below the baseline (у, j), reaching left of the pen (Ж, italic f and j).
    const std::vector<glyph_case> cases = {{0, "Й", 0x419}, {0, "Å", 0xC5}, {0, "у", 0x443}, {0, "j", 'j'},
                                           {0, "Ж", 0x416}, {1, "f", 'f'},  {1, "j", 'j'},   {1, "Д", 0x414},
                                           {3, "Й", 0x419}, {3, "j", 'j'},  {3, "Ж", 0x416}};
    platform::text_style st;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        st.font = c.font;
        gfx->draw_text(100, 100, c.text, st);
        next_frame();
        int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
        TTF_GlyphMetrics32(fonts[c.font], c.cp, &minx, &maxx, &miny, &maxy, &adv);
        const int base = 100 + TTF_FontAscent(fonts[c.font]);
        const box k = ink(40, 40, 200, 200, 0);
        ASSERT_FALSE(k.empty());
        EXPECT_NEAR(k.l, 100 + minx, 1);
        EXPECT_NEAR(k.r + 1, 100 + maxx, 1);
        EXPECT_NEAR(k.t, base - maxy, 1);
        EXPECT_NEAR(k.b + 1, base - miny, 1);
    }
    for (TTF_Font* f : fonts)
        if (f) TTF_CloseFont(f);
    TTF_Quit();
}

TEST_F(sdl_backend_test, a_string_draws_as_its_characters_at_their_widths) {
    // The layout places pieces of a line at the widths it measured, so both pictures must be the same.
    const std::string line = "Привет, мир — «Таро» fj";
    platform::text_style st;
    gfx->draw_text(50, 50, line, st);
    double pen = 50;
    for (const auto& c : characters(line)) {
        gfx->draw_text(pen, 150, c, st);
        pen += gfx->text_width(0, c);
    }
    next_frame();
    int differ = 0, covered = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 500; ++x) {
            covered += at(x, 20 + y).max() > 0;
            differ += !at(x, 20 + y).near(at(x, 120 + y), 0);
        }
    EXPECT_GT(covered, 300);
    EXPECT_EQ(differ, 0);
}

TEST_F(sdl_backend_test, a_string_covers_what_sdl_ttf_would_cover) {
    // A line that SDL_ttf lays out without kerning or ligatures. It rasterises whole strings a little
    // differently from single glyphs, so compare where the ink is, not each pixel.
    const char* line = "Привет, мир";
    platform::text_style st;
    gfx->draw_text(50, 50, line, st);
    next_frame();
    ASSERT_EQ(TTF_Init(), 0);
    TTF_Font* f = TTF_OpenFont(regular_font.c_str(), 30);
    ASSERT_TRUE(f);
    TTF_SetFontKerning(f, 0);
    TTF_SetFontHinting(f, TTF_HINTING_NONE);  // as the backend's fonts, whose advances scale linearly
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(f, line, SDL_Color{255, 255, 255, 255});
    ASSERT_TRUE(rendered);
    SDL_Surface* s = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    ASSERT_TRUE(s);
    EXPECT_NEAR(s->w, gfx->text_width(0, line), 1);  // SDL_ttf rounds the line's width up
    box want;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (static_cast<const Uint32*>(s->pixels)[y * s->pitch / 4 + x] >> 24) {
                want.l = std::min(want.l, 50 + x), want.r = std::max(want.r, 50 + x);
                want.t = std::min(want.t, 50 + y), want.b = std::max(want.b, 50 + y);
            }
    const box got = ink(0, 0, 400, 150, 0);
    EXPECT_NEAR(got.l, want.l, 1);
    EXPECT_NEAR(got.r, want.r, 1);
    EXPECT_NEAR(got.t, want.t, 1);
    EXPECT_NEAR(got.b, want.b, 1);
    SDL_FreeSurface(s);
    TTF_CloseFont(f);
    TTF_Quit();
}

TEST_F(sdl_backend_test, glyphs_spill_onto_more_atlas_pages_and_strings_span_them) {
    // Some 1500 code points at 120 px fill three pages: "z" then lies on the first and "Я" on the second.
    // The same face defined afresh holds both on its first page, so both must draw the same pixels.
    gfx->define_font(2, {"full", regular_font, 120});
    gfx->define_font(4, {"fresh", regular_font, 120});
    std::string all;
    for (char32_t cp = 0x21; cp < 0x600; ++cp) {
        if (cp >= 0x7F && cp < 0xA0) continue;
        if (cp < 0x80) {
            all += static_cast<char>(cp);
        } else {
            all += static_cast<char>(0xC0 | (cp >> 6));
            all += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    platform::text_style full, fresh;
    full.font = 2;
    fresh.font = 4;
    for (const auto& c : characters(all)) gfx->draw_text(0, -500, c, full);  // rasterised, off the canvas
    const int t = gfx->target_create(400, 200);
    ASSERT_TRUE(gfx->target_push(t));
    gfx->clear(black, 1);
    gfx->draw_text(10, 10, "zЯ", full);
    gfx->target_pop();
    gfx->begin_frame();
    gfx->draw_text(10, 10, "zЯ", fresh);
    gfx->draw_text(10, 210, "zЯ", full);
    gfx->draw_target(t, 0, 400, 1);
    next_frame();
    int inked = 0, canvas_differ = 0, target_differ = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x) {
            const rgb want = at(x, y);
            inked += want.max() > 0;
            canvas_differ += !at(x, 200 + y).near(want, 0);
            target_differ += !at(x, 400 + y).near(want, 4);  // SDL's own blits round a little lower
        }
    EXPECT_GT(inked, 2000);
    EXPECT_EQ(canvas_differ, 0);
    EXPECT_EQ(target_differ, 0);
}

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

// ==== frames and screenshots =======================================================================

TEST_F(sdl_backend_test, screenshot_holds_the_last_finished_frame) {
    gfx->fill_rect(10, 20, 30, 40, make_colour_rgb(12, 200, 99), 1);
    gfx->end_frame();
    gfx->begin_frame();
    gfx->fill_rect(0, 0, 720, 1280, white, 1);  // the next frame, not finished
    const auto path = (dir_ / "shot.png").string();
    gfx->save_screenshot(path);
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_TRUE(loaded) << IMG_GetError();
    SDL_Surface* png = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->w, 720);
    EXPECT_EQ(png->h, 1280);
    const auto px = [&](int x, int y) {
        const Uint8* p = static_cast<const Uint8*>(png->pixels) + y * png->pitch + x * 4;
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(px(15, 25), (std::vector<int>{12, 200, 99, 255}));
    EXPECT_EQ(px(5, 5), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ(px(719, 1279), (std::vector<int>{0, 0, 0, 255}));
    SDL_FreeSurface(png);
    EXPECT_EQ(gfx->pixel(15, 25), 0xFF000000u | (99u << 16) | (200u << 8) | 12u);
}

TEST_F(sdl_backend_test, screenshot_to_an_unwritable_place_throws_naming_it) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "node's file system gives its own reasons, not the C library's";
#endif
    gfx->end_frame();
    std::ofstream(dir_ / "a file") << "";
    const std::string path = (dir_ / "a file" / "shot.png").string();
    try {
        gfx->save_screenshot(path);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(path + ": Not a directory"), std::string::npos) << e.what();
    }
}

// ==== unchanged frames =============================================================================

// A frame is drawn and presented only when it would show something else than the frame on screen: each
// case changes one thing in a scene that is otherwise drawn again as it was.
TEST_F(sdl_backend_test, only_frames_that_change_the_picture_are_drawn_and_presented) {
    define_three_colour(20, 60, 90);
    const int target = gfx->target_create(100, 40);
    ASSERT_GE(target, 0);
    struct scene {
        std::string text = "Таро";
        double card_scale = 1, veil_alpha = 0.5;
    };
    const auto draw = [&](const scene& sc) {
        gfx->fill_rect(0, 0, 720, 1280, make_colour_rgb(20, 30, 60), 1);
        gfx->draw_sprite(20, 0, 200, 300, sc.card_scale, sc.card_scale, white, 1);
        gfx->draw_text(50, 50, sc.text, {0, white, 1, 0, 0});
        gfx->draw_target(target, 400, 600, 1);
        gfx->fill_rect(0, 1000, 720, 1280, 0, sc.veil_alpha);
    };
    const auto presents = [&](const scene& sc) {
        const auto before = gfx->frames_presented();
        draw(sc);
        next_frame();
        return gfx->frames_presented() - before;
    };
    const scene still;
    ASSERT_EQ(presents(still), 1u);
    const unsigned shown = gfx->pixel(200, 300);
    EXPECT_EQ(presents(still), 0u);
    EXPECT_EQ(presents(still), 0u);
    EXPECT_EQ(gfx->pixel(200, 300), shown) << "the skipped frames leave the picture as it was";

    // Each change is presented once; a changed scene drawn again is not; the scene as it was, once more.
    struct change {
        const char* what;
        std::function<scene()> make;  // may also act on the backend
        bool lasts = false;           // the change is to the backend, so the still scene keeps it
    } changes[] = {
        {"one character of a text", [] { return scene{"Тарo"}; }},
        {"a sprite's scale (a card growing)",
         [] {
             return scene{"Таро", 1.05};
         }},
        {"a veil's alpha",
         [] {
             return scene{"Таро", 1, 0.6};
         }},
        {"a target drawn into again",
         [&] {
             EXPECT_TRUE(gfx->target_push(target));
             gfx->clear(make_colour_rgb(200, 0, 0), 1);
             gfx->target_pop();
             return scene{};
         },
         true},
        {"every target lost",
         [&] {
             gfx->lose_all_targets();
             return scene{};
         },
         true},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        const scene changed = c.make();
        EXPECT_EQ(presents(changed), 1u);
        EXPECT_EQ(presents(changed), 0u);
        if (!c.lasts) {
            EXPECT_EQ(presents(still), 1u) << "and back";
        }
    }
    draw(still);
    gfx->end_frame();
    gfx->resize(360, 640);  // from the next frame on
    gfx->begin_frame();
    EXPECT_EQ(presents(still), 1u) << "a new output size";
    EXPECT_EQ(presents(still), 0u);
}

// A sprite held at a scale off the ladder is presented once more when, some frames on, its exact level
// replaces the ladder's.
TEST_F(sdl_backend_test, a_sprite_held_still_is_presented_again_when_its_exact_level_arrives) {
    define_three_colour(20, 60, 90);
    std::vector<int> presented;
    for (int i = 0; i < 8; ++i) {
        const auto before = gfx->frames_presented();
        gfx->draw_sprite(20, 0, 300, 300, 0.93, 0.93, white, 1);
        next_frame();
        presented.push_back(static_cast<int>(gfx->frames_presented() - before));
    }
    EXPECT_EQ(presented, (std::vector<int>{1, 0, 0, 1, 0, 0, 0, 0}));
}

// Drawing into a target that the frame has already drawn onto the canvas shows it as it was when drawn,
// as drawing at once would.
TEST_F(sdl_backend_test, a_target_changed_after_it_was_drawn_shows_as_it_was) {
    const auto frame_with = [&](platform::sdl::sdl_backend& g) {
        const int t = g.target_create(50, 50);
        g.target_push(t);
        g.clear(make_colour_rgb(0, 200, 0), 1);
        g.target_pop();
        g.draw_target(t, 10, 10, 1);
        g.target_push(t);
        g.clear(make_colour_rgb(200, 0, 0), 1);
        g.target_pop();
        g.draw_target(t, 100, 10, 1);
        g.fill_rect(0, 0, 5, 5, white, 1);
        g.end_frame();
        return std::vector<unsigned>{g.pixel(20, 20), g.pixel(110, 20), g.pixel(2, 2)};
    };
    const auto kept = frame_with(*gfx);
    gfx.reset();
    platform::sdl::options o;
    o.headless = true;
    o.skip_unchanged = false;
    platform::sdl::sdl_backend at_once(o);
    at_once.begin_frame();
    EXPECT_EQ(kept, frame_with(at_once));
    EXPECT_EQ(kept[0] & 0xFFFFFFu, 200u << 8);
}

// ==== bad assets ===================================================================================

TEST_F(sdl_backend_test, unreadable_assets_throw_naming_the_file) {
    const auto expect_throw_naming = [](const std::string& file, auto&& f) {
        try {
            f();
            ADD_FAILURE() << "no exception for " << file;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
        }
    };
    const std::string missing_font = (dir_ / "missing.otf").string();
    expect_throw_naming(missing_font, [&] { gfx->define_font(4, {"f_menu", missing_font, 30}); });
    const std::string not_a_font = write("not_a_font.otf", "hello");
    expect_throw_naming(not_a_font, [&] { gfx->define_font(4, {"f_menu", not_a_font, 30}); });

    platform::sprite_def d;
    d.name = "broken";
    d.width = d.height = 10;
    const std::string missing_svg = (dir_ / "missing.svg").string();
    d.frames = {{platform::svg_layer{write("fine.svg", dark_svg), 0, 0, 10, 10}},
                {platform::svg_layer{missing_svg, 0, 0, 10, 10}}};
    expect_throw_naming(missing_svg, [&] { gfx->define_sprite(8, d); });
    EXPECT_FALSE(gfx->sprite(8).exists);

    // A file that is there but is no SVG stops start-up too, rather than the first frame that draws it.
    const std::string garbage = write("garbage.svg", "this is not an svg");
    d.frames = {{platform::svg_layer{garbage, 0, 0, 10, 10}}};
    expect_throw_naming(garbage, [&] { gfx->define_sprite(8, d); });
    EXPECT_FALSE(gfx->sprite(8).exists);

    d.frames = {{platform::text_layer{9, "I", 5, 5, white, 0}}};
    gfx->define_sprite(8, d);
    expect_throw_naming("font 9", [&] {
        gfx->draw_sprite(8, 0, 0, 0, 1, 1, white, 1);
        gfx->end_frame();  // the canvas's calls are drawn at the end of the frame
    });
}

// ==== input ========================================================================================

TEST_F(sdl_backend_test, sdl_input_becomes_canvas_events_and_system_keys) {
    using kind = platform::input_event::kind;
    std::vector<SDL_Event> in;
    const auto mouse = [&](Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        e.button.which = which;
        in.push_back(e);
    };
    const auto motion = [&](int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
        in.push_back(e);
    };
    const auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        in.push_back(e);
    };
    const auto key = [&](Uint32 type, SDL_Keycode sym, SDL_Scancode sc = SDL_SCANCODE_UNKNOWN, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = sc;
        e.key.repeat = repeat;
        in.push_back(e);
    };
    mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 200);
    motion(110, 210);
    mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 120, 220);
    mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 1);                    // not the pointer
    mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, 2, SDL_TOUCH_MOUSEID);  // SDL's copy of a touch
    motion(3, 3, SDL_TOUCH_MOUSEID);
    finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
    finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f);  // a second finger is not the pointer
    finger(SDL_FINGERMOTION, 8, 0.2f, 0.2f);
    finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f);
    finger(SDL_FINGERUP, 8, 0.2f, 0.2f);
    finger(SDL_FINGERUP, 7, 0.75f, 0.5f);
    key(SDL_KEYDOWN, SDLK_ESCAPE);
    key(SDL_KEYUP, SDLK_ESCAPE);
    key(SDL_KEYDOWN, SDLK_BACKSPACE);
    key(SDL_KEYDOWN, SDLK_AC_BACK, SDL_SCANCODE_AC_BACK);
    key(SDL_KEYDOWN, SDLK_RETURN);
    key(SDL_KEYDOWN, SDLK_KP_ENTER);
    key(SDL_KEYDOWN, SDLK_TAB);
    key(SDL_KEYDOWN, SDLK_F1);
    key(SDL_KEYDOWN, SDLK_a);
    key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, 1);  // auto-repeat
    key(SDL_KEYDOWN, SDLK_COMMA);                 // no key code: it types a character
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    SDL_strlcpy(text.text.text, "ё", sizeof text.text.text);
    in.push_back(text);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    in.push_back(quit);

    std::vector<platform::input_event> drain;
    gfx->poll_events(drain);  // whatever SDL queued at start
    for (auto& e : in) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    std::vector<platform::input_event> out;
    gfx->poll_events(out);

    struct want {
        kind type;
        double x = 0, y = 0;
        int key = 0;
        std::string text;
    };
    const auto at_ = [](kind k, double x, double y) { return want{k, x, y, 0, {}}; };
    const auto down = [](int code) { return want{kind::key_down, 0, 0, code, {}}; };
    // Headless, the window is the canvas: window pixels are canvas pixels.
    const std::vector<want> expected = {
        at_(kind::press, 100, 200),
        at_(kind::move, 110, 210),
        at_(kind::release, 120, 220),
        at_(kind::press, 360, 320),
        at_(kind::move, 360, 640),
        at_(kind::release, 540, 640),
        down(8),
        want{kind::key_up, 0, 0, 8, {}},
        down(8),
        down(8),
        down(13),
        down(13),
        down(9),
        down(112),
        down('A'),
        want{kind::text, 0, 0, 0, "ё"},
        want{kind::quit, 0, 0, 0, {}},
    };
    ASSERT_EQ(out.size(), expected.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out[i].type, expected[i].type);
        EXPECT_NEAR(out[i].x, expected[i].x, 1e-3);
        EXPECT_NEAR(out[i].y, expected[i].y, 1e-3);
        EXPECT_EQ(out[i].key, expected[i].key);
        EXPECT_EQ(out[i].text, expected[i].text);
    }
}

// Key codes name keys whatever the layout types: letters are their upper-case codes, so typing "p" is
// never F1, and a Russian layout's "з" on the P key is the P key too.
TEST_F(sdl_backend_test, keys_become_the_codes_that_name_them) {
    struct key_case {
        SDL_Scancode scancode;
        SDL_Keycode sym;
        int code;
    };
    std::vector<key_case> cases = {
        {SDL_SCANCODE_P, SDLK_p, 'P'},
        {SDL_SCANCODE_P, 0x437, 'P'},  // "з" on a Russian layout
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 8},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 8},
        {SDL_SCANCODE_AC_BACK, SDLK_AC_BACK, 8},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, 13},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 13},
        {SDL_SCANCODE_TAB, SDLK_TAB, 9},
        {SDL_SCANCODE_SPACE, SDLK_SPACE, 32},
        {SDL_SCANCODE_F1, SDLK_F1, 112},
        {SDL_SCANCODE_F12, SDLK_F12, 123},
        {SDL_SCANCODE_KP_7, SDLK_KP_7, '7'},
        {SDL_SCANCODE_COMMA, SDLK_COMMA, -1},
        {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, -1},
        {SDL_SCANCODE_UNKNOWN, SDLK_q, 'Q'},  // pushed without a scancode
        {SDL_SCANCODE_UNKNOWN, SDLK_F1, 112},
    };
    for (int i = 0; i < 26; ++i)
        cases.push_back({static_cast<SDL_Scancode>(SDL_SCANCODE_A + i), SDLK_a + i, 'A' + i});
    for (int i = 0; i < 10; ++i)
        cases.push_back(
            {i == 0 ? SDL_SCANCODE_0 : static_cast<SDL_Scancode>(SDL_SCANCODE_1 + i - 1), SDLK_0 + i, '0' + i});
    std::vector<platform::input_event> out;
    gfx->poll_events(out);  // whatever SDL queued at start
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "scancode " << c.scancode << ", symbol " << c.sym);
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = c.scancode;
        e.key.keysym.sym = c.sym;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        out.clear();
        gfx->poll_events(out);
        if (c.code < 0) {
            EXPECT_TRUE(out.empty());
        } else {
            ASSERT_EQ(out.size(), 1u);
            EXPECT_EQ(out[0].type, platform::input_event::kind::key_down);
            EXPECT_EQ(out[0].key, c.code);
        }
    }
}

// ==== windowed ======================================================================================

// A window on SDL's offscreen driver: the letterboxed window path, with whatever renderer the machine
// offers (OpenGL through EGL where there is one, else the software fallback).
class sdl_window_test : public sdl_backend_test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);  // never a real window, even outside ctest
        sdl_backend_test::SetUp();
#ifdef TAROT_TEST_ASAN
        // Mesa's GL drivers leak at exit, and the leak checker would lay it at our door: under the
        // sanitizers the window gets SDL's software renderer, still drawing into canvas textures.
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // nor GL behind the window's own surface
#endif
        platform::sdl::options o;
        o.headless = false;
        windowed = std::make_unique<platform::sdl::sdl_backend>(o);
        windowed->define_font(0, {"f_norm", regular_font, 30});
        for (Uint32 id = 1; id < 64 && !window; ++id) window = SDL_GetWindowFromID(id);
        ASSERT_TRUE(window);
    }
    void TearDown() override {
        windowed.reset();
        sdl_backend_test::TearDown();
    }
    std::unique_ptr<platform::sdl::sdl_backend> windowed;
    SDL_Window* window = nullptr;
};

TEST_F(sdl_window_test, pointer_maps_through_the_letterbox_of_the_window) {
    SDL_SetWindowSize(window, 1000, 1000);
    std::vector<platform::input_event> events;
    windowed->poll_events(events);
    // 1000 x 1000 holds the canvas at 0.78125 with bars of 218.75 px left and right.
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 296;
    e.button.y = 156;
    SDL_PushEvent(&e);
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.touchId = 1;
    f.tfinger.x = 0.5f;
    f.tfinger.y = 0.5f;
    SDL_PushEvent(&f);
    events.clear();
    windowed->poll_events(events);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NEAR(events[0].x, (296 - 218.75) / 0.78125, 1e-6);
    EXPECT_NEAR(events[0].y, 156 / 0.78125, 1e-6);
    EXPECT_NEAR(events[1].x, 360, 1e-3);  // the middle of the window is the middle of the canvas
    EXPECT_NEAR(events[1].y, 640, 1e-3);
    windowed->begin_frame();
    windowed->end_frame();  // presents into the resized window
}

TEST_F(sdl_window_test, a_windowed_frame_matches_the_headless_one) {
    define_three_colour(7, 40, 20);
    const auto sprite_svg = (dir_ / "three.svg").string();
    platform::sprite_def d;
    d.name = "three";
    d.width = 40;
    d.height = 20;
    d.frames = {{platform::svg_layer{sprite_svg, 0, 0, 40, 20}}};
    windowed->define_sprite(7, d);
    gfx->define_sprite(7, d);
    SDL_SetWindowSize(window, 720, 1280);  // the output at the canvas's own scale, as headless
    std::vector<platform::input_event> events;
    windowed->poll_events(events);
    for (auto* b : {gfx.get(), windowed.get()}) {
        b->begin_frame();
        b->clear(indigo, 1);
        platform::text_style st;
        st.col = gold;
        b->draw_text(40, 100, "Гадание на картах Таро", st);
        st.alpha = 0.5;
        b->draw_text(40, 150, "полупрозрачная строка", st);
        const int t = b->target_create(300, 40);
        ASSERT_TRUE(b->target_push(t));
        b->clear(make_colour_rgb(59, 42, 107), 1);
        st.alpha = 1;
        b->draw_text(4, 2, "в цели", st);
        b->target_pop();
        b->draw_target(t, 40, 220, 1);
        b->draw_sprite(7, 0, 400, 400, 1, 1, white, 1);
        b->draw_sprite(7, 0, 500, 400, -1, 1, white, 1);
        b->fill_rect(40, 300, 200, 340, red, 0.5);
        b->end_frame();
    }
    int differ = 0, inked = 0;
    for (int y = 0; y < 500; ++y)
        for (int x = 0; x < 720; ++x) {
            const rgb h = of_pixel(gfx->pixel(x, y)), w = of_pixel(windowed->pixel(x, y));
            inked += !h.near(of(indigo), 0);
            // SDL's software blits truncate at every step, up to 4 below a rounded blend on faint edges.
            if (!h.near(w, 4) && differ++ < 5) ADD_FAILURE() << x << "," << y << ": " << h << " vs " << w;
        }
    EXPECT_GT(inked, 3000);
    EXPECT_EQ(differ, 0);
}

TEST(sdl_display, available_follows_the_video_driver_and_the_display_variables) {
    // Without any of them there is nowhere to open a window; with SDL_VIDEODRIVER SDL is told where.
    const char* names[] = {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"};
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const char* n : names) {
        const char* v = std::getenv(n);
        saved.emplace_back(n, v ? std::optional<std::string>(v) : std::nullopt);
        unsetenv(n);
    }
    EXPECT_FALSE(platform::sdl::display_available());
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_TRUE(platform::sdl::display_available());
    for (const auto& [n, v] : saved) {
        if (v)
            setenv(n.c_str(), v->c_str(), 1);
        else
            unsetenv(n.c_str());
    }
}

// ==== services =====================================================================================

// The offscreen driver has no message box, as an X server without a window manager has none: the message
// is then drawn in the window, takes the input while it is up, and a click closes it.
TEST_F(sdl_window_test, a_message_the_system_cannot_show_is_shown_in_the_window) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "emscripten's SDL shows a message box with the browser's alert(), which node has not";
#endif
    const auto frame = [&] {
        windowed->begin_frame();
        windowed->fill_rect(0, 0, 720, 1280, make_colour_rgb(0, 80, 0), 1);
        windowed->end_frame();
    };
    const auto centre = [&] {
        const int w = windowed->frame_width(), h = windowed->frame_height();
        return of_pixel(windowed->pixel(w / 2, h / 2 + h / 40));
    };
    frame();
    EXPECT_EQ(centre().g, 80);
    testing::internal::CaptureStdout();
    windowed->show_message("TEST MESSAGE");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("message: TEST MESSAGE"), std::string::npos);
    frame();
    const rgb panel = centre();
    EXPECT_GT(panel.b, panel.g) << "the panel covers the middle of the canvas";
    int white_ink = 0;
    for (int y = 0; y < windowed->frame_height(); ++y)
        for (int x = 0; x < windowed->frame_width(); ++x)
            if (const rgb p = of_pixel(windowed->pixel(x, y)); std::min({p.r, p.g, p.b}) > 200) ++white_ink;
    EXPECT_GT(white_ink, 50) << "its text";

    const auto push = [](Uint32 type) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = e.button.y = 10;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    };
    std::vector<platform::input_event> events;
    windowed->poll_events(events);
    events.clear();
    push(SDL_MOUSEBUTTONDOWN);
    push(SDL_MOUSEBUTTONUP);
    windowed->poll_events(events);
    EXPECT_TRUE(events.empty()) << "the click that closes it reaches nothing beneath";
    frame();
    EXPECT_EQ(centre().g, 80) << "closed";
}

TEST_F(sdl_backend_test, headless_services_log_instead_of_blocking) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "under node the program's stdout and stderr are node's own, which GoogleTest cannot capture";
#endif
    testing::internal::CaptureStdout();
    gfx->show_message("Нет соединения");
    gfx->open_url("https://example.org/таро");
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("message: Нет соединения\n"), std::string::npos) << said;
    EXPECT_NE(said.find("open URL: https://example.org/таро\n"), std::string::npos) << said;
}

}  // namespace
