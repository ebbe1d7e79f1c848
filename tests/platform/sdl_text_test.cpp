// Text through the SDL backend, headless: widths, glyph placement, colour and the glyph atlas.
#include "assets_ahead.hpp"
#include "sdl_fixture.hpp"

#include <SDL_ttf.h>

#include <fstream>
#include <stdexcept>

namespace {

using namespace sdl_testing;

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

// Fonts opened ahead on their own thread are the fonts define_font opens: the same advances, emboldened
// alike; one that cannot be opened says why when it is defined.
TEST_F(sdl_backend_test, fonts_opened_ahead_measure_as_fonts_opened_inline) {
    const platform::font_def big{"f_big", regular_font, 46}, bold{"f_norm_bold", regular_font, 30, true};
    const platform::font_def broken{"f_broken", (dir_ / "not_a_font.otf").string(), 30};
    std::ofstream(broken.file) << "not a font";
    platform::sdl::assets_ahead ahead([&] {
        platform::asset_table t;
        t.fonts = {{10, big}, {12, bold}, {13, broken}};
        return t;
    });
    EXPECT_EQ(ahead.take_table().fonts.size(), 3u);
    gfx->define_font(10, big);
    gfx->define_font(11, big, ahead.take_font(0));
    gfx->define_font(12, bold, ahead.take_font(1));
    const std::string line = "Шут — начало пути, AV fi";
    EXPECT_EQ(gfx->text_width(11, line), gfx->text_width(10, line));
    EXPECT_EQ(gfx->line_height(11), gfx->line_height(10));
    EXPECT_EQ(gfx->text_width(12, line), gfx->text_width(3, line));
    try {
        gfx->define_font(13, broken, ahead.take_font(2));
        ADD_FAILURE() << "a file that is no font was defined";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("not_a_font.otf: "), std::string::npos) << e.what();
        EXPECT_GT(std::string(e.what()).size(), broken.file.size() + 20) << "with the reason: " << e.what();
    }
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

}  // namespace
