// text_format_draw through the recorded draw calls of the fake backend.
#include "engine/render.hpp"
#include "fixture.hpp"

#include <cmath>

using namespace engine_test;
using kind = platform::draw_call::kind;

namespace {
using render_test = engine_fixture;

// Each test draws markup through draw_text_special or a laid-out formatted_text, then checks the
// calls the fake backend recorded in gfx: their order, place, colour, alpha and font. The numbers
// follow from the fixture's font metrics: a character of font 0 is 10 px wide on a 20 px line, and
// font 5 doubles both. Pointer, clock and draw state are shared globals, so a test sets them
// before the draw that reads them. Calls pile up until clear_calls, which is why a test that draws
// repeatedly clears the record before it counts or indexes again.
constexpr platform::colour white = 16777215;

struct reveal_case {
    // Characters to reveal, of which only the whole part counts: 2.7 shows two and 0.3 shows none.
    // -1 lifts the limit.
    double count;
    std::string shown;
    int images;
    // True when some of the count is left over once everything is drawn, not when text is left
    // over. "Hello" has five characters, so 5 gives false while 5.3 and 6 give true; -1 shows all
    // of it and still gives false.
    bool result;
};

TEST_F(render_test, the_reveal_count_cuts_text_and_images_and_tells_whether_some_is_left) {
    const reveal_case hello[] = {{3, "Hel", 0, false},  {5, "Hello", 0, false},  {6, "Hello", 0, true},
                                 {0, "", 0, false},     {-1, "Hello", 0, false}, {5.3, "Hello", 0, true},
                                 {2.7, "He", 0, false}, {0.3, "", 0, false}};
    for (const auto& c : hello) {
        gfx.clear_calls();
        EXPECT_EQ(draw_text_special(0, 0, "Hello", 0, 0, 0, -1, c.count), c.result) << c.count;
        EXPECT_EQ(gfx.drawn_text(), c.shown) << c.count;
    }
    // "ab", an image, then "c": the image counts as one character.
    const std::string markup = "ab" + ts_image(coin) + "c";
    // Four units in all: a, b, the image, c. A count of 2.5 stops short of the image, 3 shows it
    // without the "c", 4 uses the count up exactly (false) and 4.5 leaves half a unit over (true).
    const reveal_case mixed[] = {{3, "ab", 1, false},  {2, "ab", 0, false},   {2.5, "ab", 0, false},
                                 {4, "abc", 1, false}, {4.5, "abc", 1, true}, {-1, "abc", 1, false}};
    for (const auto& c : mixed) {
        gfx.clear_calls();
        EXPECT_EQ(draw_text_special(0, 0, markup, 0, 0, 0, -1, c.count), c.result) << c.count;
        EXPECT_EQ(gfx.drawn_text(), c.shown) << c.count;
        EXPECT_EQ(calls_of(kind::sprite).size(), static_cast<std::size_t>(c.images)) << c.count;
    }
    gfx.clear_calls();
    // The line break uses up none of the count: the first line takes four of the five, which
    // leaves one for the second line.
    draw_text_special(0, 0, "ёжик" + ts_line() + "да", 0, 0, 0, -1, 5);
    EXPECT_EQ(gfx.drawn_text(), "ёжикд") << "characters, not bytes, and across lines";
}

TEST_F(render_test, the_draw_state_afterwards_is_the_callers_colour_and_the_last_font) {
    // Every part of the caller's state gets a value that differs from what the draw uses, so a
    // part that is restored can be told from one that is reset. Colour and alpha come back as they
    // were, both alignments end at 0, and the font stays at the last one the markup chose.
    platform::draw_set_colour(123);
    platform::draw_set_alpha(0.5);
    platform::draw_set_halign(1);
    platform::draw_set_valign(2);
    const formatted_text t = text_format(ts_colour(255) + "a" + ts_font(2) + ts_shadow(1, 1, 1, 0, 0.2) + "b" +
                                             ts_valign(1) + ts_line() + ts_colour(65280) + "c",
                                         0, -1);
    text_format_draw(10, 10, t, 1, 1, 0);
    EXPECT_EQ(platform::draw_get_colour(), 123);
    EXPECT_EQ(platform::draw_get_alpha(), 0.5);
    EXPECT_EQ(platform::draw_get_font(), 2);
    EXPECT_EQ(platform::state().halign, 0);
    EXPECT_EQ(platform::state().valign, 0);
    const auto texts = gfx.texts();
    ASSERT_EQ(texts.size(), 5u);  // a, b's shadow, b, c's shadow, c
    EXPECT_EQ(texts[0].col, 255);
    // The shadow's alpha replaces the caller's 0.5 and is not multiplied by it, which would give
    // 0.1.
    EXPECT_EQ(texts[1].alpha, 0.2);
    EXPECT_EQ(texts[2].alpha, 0.5) << "the shadow gives the alpha back";
    EXPECT_EQ(texts[3].text, "c") << "the shadow goes on over the next line";
    EXPECT_EQ(texts[4].col, 65280);
    EXPECT_EQ(texts[0].valign, 1) << "the first line's valign, taken at its close";
}

// Registers routine 47, which does nothing but count its runs, so a test can tell a link that
// acted from one that was merely drawn or coloured. The routine captures this, so it must not be
// called once the fixture is gone.
struct link_test : engine_fixture {
    int runs = 0;
    link_test() {
        platform::routine_add(47, "scr_test_message", [this](const std::vector<platform::value>&) {
            ++runs;
            return platform::value(0.0);
        });
    }
    // "go ME on": ME spans x 30..50 and y 0..20.
    formatted_text text(const platform::value& target, double hover, double press) {
        return text_format("go " + ts_link(target, hover, press) + "ME" + ts_link() + " on", 0, -1);
    }
    // Finds the first drawn text that equals s as a whole, so s must be a complete token such as
    // "ME" or " on", and the calls of earlier draws must have been cleared first.
    platform::colour colour_of(const std::string& s) const {
        for (const auto& c : gfx.texts())
            if (c.text == s) return c.col;
        // Neither a real colour nor the -1 that markup uses for no colour, so a text that was
        // never drawn fails every comparison.
        return -2;
    }
};

// Hit testing happens inside text_format_draw: each draw compares the pointer as it stands with
// the link's box. The pointer is therefore moved before each draw, and the same laid-out text
// serves for all the states.
TEST_F(link_test, hover_and_press_colour_the_link_and_the_release_acts) {
    const formatted_text t = text(47.0, 32768, 255);
    move_to(100, 10);
    text_format_draw(0, 0, t, 0, 0, 0);
    EXPECT_EQ(colour_of("ME"), white);

    move_to(40, 10);
    text_format_draw(0, 0, t, 0, 0, 0);
    EXPECT_EQ(colour_of("ME"), 32768);
    EXPECT_EQ(colour_of(" on"), white) << "the colour comes back after the link's token";

    press_at(50, 20);  // the box's edges count as inside
    text_format_draw(0, 0, t, 0, 0, 0);
    EXPECT_EQ(colour_of("ME"), 255);
    EXPECT_EQ(runs, 0) << "a press does not act";

    // The corner opposite to the one pressed above, so between them the two steps cover all four
    // edges of the box.
    release_at(30, 0);
    text_format_draw(0, 0, t, 0, 0, 0);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(colour_of("ME"), 32768);
    text_format_draw(0, 0, t, 0, 0, 0);
    EXPECT_EQ(runs, 2) << "acts in every drawing of the frame of the release";

    // One pixel past the right edge at 50.
    release_at(51, 10);
    text_format_draw(0, 0, t, 0, 0, 0);
    EXPECT_EQ(runs, 2) << "outside the box";
}

TEST_F(link_test, a_link_with_no_colours_still_acts_and_urls_are_opened) {
    release_at(40, 10);
    text_format_draw(0, 0, text(47.0, -1, -1), 0, 0, 0);
    EXPECT_EQ(colour_of("ME"), white);
    EXPECT_EQ(runs, 1);

    // The release at (40, 10) still holds, as nothing has moved the pointer or ended the frame, so
    // each of the following draws acts on its own link at the same place.
    text_format_draw(0, 0, text(std::string("https://example.org/doc"), -1, -1), 0, 0, 0);
    text_format_draw(0, 0, text(std::string("047"), -1, -1), 0, 0, 0);  // not plain digits: a URL
    EXPECT_EQ(gfx.opened_urls, (std::vector<std::string>{"https://example.org/doc", "047"}));

    // A plain number is taken as a routine id even when nothing is registered under it, so it
    // never falls back to being opened as a URL.
    text_format_draw(0, 0, text(999.0, 255, 255), 0, 0, 0);  // names no routine: nothing, and no URL
    text_format_draw(0, 0, text(-1.0, 255, 255), 0, 0, 0);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(gfx.opened_urls.size(), 2u);
}

TEST_F(link_test, a_link_routine_may_release_the_text_being_drawn) {
    // Laid out before routine 48 exists: the markup carries only the number, and the routine is
    // looked up when the link acts.
    formatted_text t = text(48.0, -1, -1);
    platform::routine_add(48, "release", [&](const std::vector<platform::value>&) {
        // Runs in the middle of text_format_draw and drops the lines that t shares. The draw must
        // hold its own reference to them, or " on", which comes after the link, would be read from
        // freed memory.
        text_format_destroy(t);
        return platform::value(0.0);
    });
    release_at(40, 10);
    text_format_draw(0, 0, t, 0, 0, 0);
    EXPECT_EQ(gfx.drawn_text(), "go ME on") << "the drawing finishes on its own copy";
    EXPECT_EQ(t.line_count(), 0u);
    // A second destroy of an emptied text must do no harm.
    text_format_destroy(t);
}

TEST_F(render_test, decorations_come_in_order_glow_outline_shadow_text_underline) {
    draw_text_special(
        0, 0, ts_glow(255) + ts_outline(1, 65280) + ts_shadow(1, 3, 3, 0, 0.5) + ts_underline(2, 65535) + "ab");
    const auto& c = gfx.calls;
    // One glow box, four outline passes, one shadow, the text itself and one underline.
    ASSERT_EQ(c.size(), 8u);
    EXPECT_EQ(c[0].type, kind::rect);
    EXPECT_EQ(c[0].col, 255);
    EXPECT_EQ((std::vector<double>{c[0].x, c[0].y, c[0].x2, c[0].y2}), (std::vector<double>{0, 0, 20, 20}));
    // A text's y is the bottom of its line, here 20. The outline is the same text drawn one pixel
    // right, left, down and up of (0, 20), before the text so that the text covers its middle.
    const double outline[4][2] = {{1, 20}, {-1, 20}, {0, 21}, {0, 19}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c[1 + i].col, 65280);
        EXPECT_EQ(c[1 + i].x, outline[i][0]);
        EXPECT_EQ(c[1 + i].y, outline[i][1]);
    }
    EXPECT_EQ(c[5].col, 0);
    EXPECT_EQ(c[5].alpha, 0.5);
    EXPECT_EQ(c[5].x, 3);
    EXPECT_EQ(c[6].col, white);
    EXPECT_EQ(c[6].valign, 2) << "the line's default valign is bottom";
    EXPECT_EQ(c[7].type, kind::line);
    EXPECT_EQ(c[7].col, 65535);
    EXPECT_EQ(c[7].w, 2);
    EXPECT_EQ((std::vector<double>{c[7].x, c[7].y, c[7].x2, c[7].y2}), (std::vector<double>{0, 20, 20, 20}));
}

// Text readied outside a frame reaches the backend line by line in the font each is drawn in, past tags
// with fields of their own (an outline, a colour, an image, a link): the lines a draw of it draws. Nothing
// is drawn, and the caller's font stays set. A line the backend readies over several calls holds the rest.
TEST_F(render_test, text_prepare_hands_each_line_in_its_font_draws_nothing_and_goes_on_where_it_stopped) {
    // Three runs in three fonts: "ab" has no font tag and takes the font passed as the argument,
    // while "cd" and "ef" take theirs from the markup.
    const std::string markup = ts_outline(1, 65280) + "ab" + ts_font(2) + ts_colour(255) + "cd" + ts_image(coin) +
                               ts_line() + ts_font(3) + ts_link("https://example.org", 32768, 255) + "ef" +
                               ts_link();
    // No run uses font 7, so a call that left its last font set would show in the check below.
    platform::draw_set_font(7);
    EXPECT_TRUE(text_prepare(markup, 1));
    EXPECT_TRUE(gfx.calls.empty());
    EXPECT_EQ(platform::draw_get_font(), 7);
    const std::vector<std::pair<int, std::string>> lines = {{1, "ab"}, {2, "cd"}, {3, "ef"}};
    EXPECT_EQ(gfx.prepared, lines);

    // A backend that readies a line over several calls: the call stops there, and a later one goes on.
    gfx.prepared.clear();
    gfx.unready_lines = 1;
    EXPECT_FALSE(text_prepare(markup, 1));
    EXPECT_EQ(gfx.prepared.size(), 1u) << "nothing past the line that is not ready";
    EXPECT_TRUE(text_prepare(markup, 1));
    // One line from the call that stopped and three from this one: the line that was not ready is
    // handed over again, followed by the rest.
    EXPECT_EQ(gfx.prepared.size(), 4u);

    // Takes the same default font as text_prepare did. With another one "ab" would be drawn in a
    // font it was not readied for, and the lists would differ.
    draw_text_special(0, 0, markup, 0, 0, 1);
    std::vector<std::pair<int, std::string>> drawn;  // an outline draws its line five times
    for (const auto& c : gfx.texts())
        if (drawn.empty() || drawn.back() != std::pair(c.font, c.text)) drawn.emplace_back(c.font, c.text);
    EXPECT_EQ(drawn, lines);
}

// Gives the two routines the tests put in a character's slots. Routine 5 records the x and the
// character it is handed and returns advance, where 0 leaves the character its own width. Routine
// 6 returns nothing of use but lifts the shared ts_current_y by 5, so its effect depends on
// whether it runs before or after the drawing.
struct effects_test : engine_fixture {
    std::vector<std::string> symbols;
    std::vector<double> xs;
    double advance = 0;
    effects_test() {
        platform::routine_add(5, "draw_myself", [this](const std::vector<platform::value>& a) {
            xs.push_back(std::get<double>(a.at(0)));
            symbols.push_back(std::get<std::string>(a.at(2)));
            return platform::value(advance);
        });
        platform::routine_add(6, "raise", [](const std::vector<platform::value>&) {
            ts_current_y -= 5;
            return platform::value(0.0);
        });
    }
};

TEST_F(effects_test, effects_off_draws_whole_tokens_and_runs_no_routine) {
    draw_text_special(0, 0, ts_drawscript(5.0) + ts_shake(3) + ts_wave(6, 4) + ts_outline(1) + "ab");
    EXPECT_TRUE(symbols.empty());
    const auto texts = gfx.texts();
    // Four outline passes and the text, each drawn as the whole token "ab". Drawing by character
    // would give ten calls.
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[4].text, "ab");
    EXPECT_EQ(texts[4].x, 0);
    EXPECT_EQ(texts[4].y, 20) << "no shake, no wave";
}

TEST_F(effects_test, slot_15_draws_each_character_in_place_of_the_ordinary_drawing) {
    ts_effects(1);
    // The empty ts_drawscript clears the slot, so "c" goes back to ordinary drawing.
    draw_text_special(0, 0, ts_drawscript(5.0) + "ab" + ts_drawscript() + "c");
    EXPECT_EQ(symbols, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(xs, (std::vector<double>{0, 10})) << "no result: the character's own width";
    EXPECT_EQ(gfx.drawn_text(), "c");

    symbols.clear(), xs.clear();
    advance = 25;
    draw_text_special(0, 0, ts_drawscript(5.0) + "ёж");
    EXPECT_EQ(symbols, (std::vector<std::string>{"ё", "ж"}));
    EXPECT_EQ(xs, (std::vector<double>{0, 25})) << "the result is the advance";
}

TEST_F(effects_test, slot_14_runs_before_the_character_and_slot_16_after_it) {
    ts_effects(1);
    draw_text_special(0, 0, ts_drawscript(6.0, -1) + "a");
    ASSERT_EQ(gfx.texts().size(), 1u);
    // The line's y is 20; the routine took 5 off before the character was drawn.
    EXPECT_EQ(gfx.texts()[0].y, 15);
    gfx.clear_calls();
    draw_text_special(0, 0, ts_drawscript(6.0, 1) + "a");
    EXPECT_EQ(gfx.texts()[0].y, 20);
    EXPECT_EQ(ts_current_y, 15) << "it moved the shared state, after the drawing";
    EXPECT_EQ(ts_current_symb, "a");
}

TEST_F(effects_test, wave_and_shake_move_each_character) {
    ts_effects(1);
    gfx.clock_ms = 1000;
    draw_text_special(0, 0, ts_wave(2, 4) + "ab");
    const auto texts = gfx.texts();
    ASSERT_EQ(texts.size(), 2u);
    // The phase is the time in seconds times the speed, plus 0.007 times the speed for each pixel
    // of x. With speed 2 and height 4, "a" at x 0 gets 20 + 4 * cos(2), about 18.34, and "b" at x
    // 10 gets 20 + 4 * cos(2.14), about 17.84. The offset is not rounded to whole pixels.
    EXPECT_DOUBLE_EQ(texts[0].y, 20 + std::cos(1000 * 0.001 * 2) * 4);
    EXPECT_DOUBLE_EQ(texts[1].y, 20 + std::cos(1000 * 0.001 * 2 + 10 * 0.007 * 2) * 4);

    gfx.clear_calls();
    draw_text_special(0, 0, ts_shake(2) + "abcdefgh");
    bool moved = false;
    for (const auto& t : gfx.texts()) {
        EXPECT_LE(std::fabs(t.y - 20), 2);
        // A single character may happen to stay in place, so it is enough that one of the eight
        // moves.
        moved |= t.y != 20;
    }
    EXPECT_TRUE(moved);
}

TEST_F(render_test, justified_lines_get_the_gap_after_each_element) {
    line_record line;
    // Set by hand and much wider than the 60 px of its tokens, which shows that the gap comes from
    // the record: (500 - 440) / (3 - 1) = 30. The words then start at 0, 20 + 30 = 50 and 50 + 20
    // + 30 = 100.
    line.line_width = 440;
    line.elements = 3;
    line.justify = 1;
    line.tokens = {std::string(), std::string("aa"), std::string("bb"), std::string("cc")};
    formatted_text t;
    t.width = 500;
    t.height = 20;
    // The list of lines ends with an empty record, as it does in a text that text_format lays out.
    t.lines = std::make_shared<const std::vector<line_record>>(std::vector<line_record>{line, line_record{}});

    auto xs = [&] {
        gfx.clear_calls();
        text_format_draw(0, 0, t, 0, 0, 0);
        std::vector<double> out;
        for (const auto& c : gfx.texts()) out.push_back(c.x);
        return out;
    };
    EXPECT_EQ(xs(), (std::vector<double>{0, 20, 40})) << "ts_j off";
    ts_justify(1);
    EXPECT_EQ(xs(), (std::vector<double>{0, 50, 100}));

    // Laid out: the wrapped line's words are spread over the width.
    const formatted_text laid = text_format("aa bb cc dd", 0, 100);
    gfx.clear_calls();
    text_format_draw(0, 0, laid, 0, 0, 0);
    std::vector<double> x;
    for (const auto& c : gfx.texts()) x.push_back(c.x);
    // The first line counts as 90 px, the space after "cc" included, so each gap gets (100 - 90) /
    // 2 = 5. A word with its space takes 30, which gives 0, 35 and 70. The last 0 is "dd", alone
    // on the second line.
    EXPECT_EQ(x, (std::vector<double>{0, 35, 70, 0}));
}

TEST_F(render_test, images_sit_by_the_lines_valign_in_their_three_modes) {
    // Font 5 lines are 40 high; a 24 px image on them.
    const std::string img = ts_image(square, 24, 24, img_fullscale);
    const struct {
        int valign;
        double y;
    } cases[] = {{2, 16}, {1, 8}, {0, 0}};
    // The room left over is 40 - 24 = 16: all of it goes above the image at the bottom, half in
    // the middle and none at the top. The x of 20 is the width of "a" in font 5.
    for (const auto& c : cases) {
        gfx.clear_calls();
        draw_text_special(0, 0, ts_valign(c.valign) + ts_font(5) + "a" + img, 0, 0, 5);
        const auto sprites = calls_of(kind::sprite);
        ASSERT_EQ(sprites.size(), 1u);
        EXPECT_EQ(sprites[0].y, c.y) << c.valign;
        EXPECT_EQ(sprites[0].x, 20);
        EXPECT_EQ(sprites[0].xscale, 0.6);
        EXPECT_EQ(sprites[0].col, white);
        EXPECT_EQ(sprites[0].alpha, 1);
    }

    gfx.clear_calls();
    draw_text_special(
        0, 0, ts_valign(0) + ts_image(wide, 100, 100, img_partscale) + ts_image(wide, 50, 40, img_part, 10, 20));
    const auto parts = calls_of(kind::sprite_part);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(
        (std::vector<double>{parts[0].left, parts[0].top, parts[0].w, parts[0].h, parts[0].x, parts[0].xscale}),
        (std::vector<double>{50, 0, 100, 100, 0, 1}))
        << "the centred part that fills the box";
    // It starts at x 100 because the image before it takes up its box of 100 px.
    EXPECT_EQ(
        (std::vector<double>{parts[1].left, parts[1].top, parts[1].w, parts[1].h, parts[1].x, parts[1].xscale}),
        (std::vector<double>{10, 20, 50, 40, 100, 1}))
        << "the part at X, Y, unscaled";
}

TEST_F(render_test, images_take_no_decoration_and_never_act) {
    int runs = 0;
    platform::routine_add(47, "r", [&](const std::vector<platform::value>&) {
        ++runs;
        return platform::value(0.0);
    });
    // The release lies inside the 20 px image, so a link that covered images would act here.
    release_at(5, 10);
    draw_text_special(
        0, 0, ts_link(47.0, 255, 255) + ts_glow(255) + ts_underline(1) + ts_image(square, 20, 20, img_fullscale));
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(calls_of(kind::rect).size() + calls_of(kind::line).size(), 0u);
    EXPECT_EQ(calls_of(kind::sprite).size(), 1u);
}

TEST_F(render_test, the_block_is_aligned_to_the_anchor) {
    const formatted_text t = text_format(ts_halign(2) + "ab", 0, 200);
    const struct {
        int halign, valign;
        double x, y;  // where "ab" is drawn (bottom of its line)
    } cases[] = {
        {0, 0, 180, 500 + 20}, {1, 0, 360 - 100 + 180, 520}, {2, 2, 360 - 200 + 180, 500}, {1, 1, 440, 510}};
    // The block is 200 by 20 with "ab" at its right end, 180 px in. For {2, 2} the block's left
    // edge is 360 - 200 = 160, so the text is at 340, and its bottom sits on the anchor at 500.
    // For {1, 1} half the height goes above the anchor: 500 - 10 + 20 = 510.
    for (const auto& c : cases) {
        gfx.clear_calls();
        text_format_draw(c.halign == 0 ? 0 : 360, 500, t, c.halign, c.valign, 0);
        ASSERT_EQ(gfx.texts().size(), 1u);
        EXPECT_EQ(gfx.texts()[0].x, c.x) << c.halign << c.valign;
        EXPECT_EQ(gfx.texts()[0].y, c.y) << c.halign << c.valign;
    }
    // Reads the calls left by the last case, {1, 1}, so that case has to stay last.
    EXPECT_EQ(gfx.texts()[0].x + 20, 460) << "centred at 360: the block spans 260 to 460";
}

TEST_F(render_test, positions_are_rounded_but_boxes_are_not) {
    // The fractions add up before rounding: 0.3 + 0.4 = 0.7 draws the text at 1, whereas rounding
    // each part by itself would give 0. The glow box keeps the 0.7.
    const formatted_text t = text_format(ts_space(0.4) + ts_glow(1) + "a", 0, -1);
    text_format_draw(0.3, 0, t, 0, 0, 0);
    EXPECT_EQ(gfx.texts()[0].x, 1);
    EXPECT_DOUBLE_EQ(calls_of(kind::rect)[0].x, 0.7);
}

TEST_F(render_test, draw_text_special_custom_wraps_at_690_by_default) {
    const std::string long_line(80, 'a');  // 800 px
    draw_text_special(0, 0, long_line);
    EXPECT_EQ(gfx.texts().size(), 1u);
    gfx.clear_calls();
    // The text has no space to break at, so hyphenation has to be on for it to be split at all.
    ts_wordwrapping(1);
    draw_text_special_custom(0, 0, long_line);
    EXPECT_EQ(gfx.texts().size(), 2u);
}

TEST_F(render_test, a_formatted_text_draws_the_same_every_time) {
    const formatted_text t = text_format(ts_colour(255) + "one " + ts_image(coin) + ts_line(5) + "two", 0, -1);
    text_format_draw(5, 5, t, 0, 0, 0);
    // A copy, since clear_calls empties the original before the second draw.
    const auto first = gfx.calls;
    gfx.clear_calls();
    text_format_draw(5, 5, t, 0, 0, 0);
    ASSERT_EQ(gfx.calls.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(gfx.calls[i].text, first[i].text);
        EXPECT_EQ(gfx.calls[i].x, first[i].x);
        EXPECT_EQ(gfx.calls[i].y, first[i].y);
        EXPECT_EQ(gfx.calls[i].col, first[i].col);
    }
}

}  // namespace
