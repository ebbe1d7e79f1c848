// Builders, readers, number text and the engine state's registries.
#include "engine/render.hpp"
#include "fixture.hpp"

using namespace engine_test;

namespace {
using markup_test = engine_fixture;

TEST_F(markup_test, builders_write_the_exact_tag_texts) {
    platform::routine_add(47, "scr_test_message", [](const std::vector<platform::value>&) { return 0.0; });
    const struct {
        std::string built, expected;
    } cases[] = {
        {ts_image(1), "<<tag#0|1|0|-1|-1|0|0|>>"},
        {ts_image(4, -2, -1, 3, 0, 40), "<<tag#0|4|3|-2|-1|0|40|>>"},
        {ts_halign(0), "<<tag#1|0|>>"},
        {ts_halign(1), "<<tag#1|0.5|>>"},
        {ts_halign(2), "<<tag#1|1|>>"},
        {ts_valign(1), "<<tag#2|0.5|>>"},
        {ts_colour(16777215), "<<tag#3|16777215|>>"},
        {ts_font(3), "<<tag#4|3|>>"},
        {ts_outline(1, 255), "<<tag#5|1|255|1|>>"},
        {ts_outline(0), "<<tag#5|0|0|1|>>"},
        {ts_space(150), "<<tag#6|150|>>"},
        {ts_underline(), "<<tag#7|0|-1|>>"},
        {ts_underline(3, 255), "<<tag#7|3|255|>>"},
        {ts_link(), "<<tag#8||-1|-1|>>"},
        {ts_link(47.0, 32768, 255), "<<tag#8|47|32768|255|>>"},
        {ts_link(std::string("https://example.org/a?b=1"), 32768),
         "<<tag#8|https://example.org/a?b=1|32768|-1|>>"},
        {ts_shadow(1), "<<tag#9|1|1|1|0|1|>>"},
        {ts_shadow(1, 3, 3, 0, 0.5), "<<tag#9|1|3|3|0|0.5|>>"},
        {ts_shake(), "<<tag#10|0|>>"},
        {ts_wave(), "<<tag#11|0|0|>>"},
        {ts_wave(-6, 2), "<<tag#11|-6|2|>>"},
        {ts_drawscript(), "<<tag#12|15|-1|>>"},
        {ts_drawscript(2.0, -1), "<<tag#12|14|2|>>"},
        {ts_drawscript(2.0, -20), "<<tag#12|15|2|>>"},
        {ts_drawscript(1.0, 3), "<<tag#12|18|1|>>"},
        {ts_drawscript(std::string("scr_test_message")), "<<tag#12|15|47|>>"},
        {ts_drawscript(std::string("no_such_routine"), -1), "<<tag#12|14|-1|>>"},
        {ts_glow(), "<<tag#13|-1|>>"},
        {ts_glow(32768), "<<tag#13|32768|>>"},
        {ts_line(), "<<line#0|>>"},
        {ts_line(20), "<<line#20|>>"},
        {ts_lineback(), "<<line#back|>>"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.built, c.expected);
}

// A routine id may be written as a plain integer, as callers naturally do; it must give the same tag as
// the double, and names, URLs and values keep working beside it.
TEST_F(markup_test, routine_ids_are_taken_in_any_number_type_names_and_values_alike) {
    platform::routine_add(47, "scr_test_message", [](const std::vector<platform::value>&) { return 0.0; });
    const platform::value id_value = 47.0;
    const platform::value url_value = std::string("http://a.b");
    const struct {
        std::string built, expected;
    } cases[] = {
        {ts_link(47, 32768, 255), "<<tag#8|47|32768|255|>>"},
        {ts_link(47L, 32768, 255), "<<tag#8|47|32768|255|>>"},
        {ts_link(-1), "<<tag#8|-1|-1|-1|>>"},
        {ts_link(id_value, 1, 2), "<<tag#8|47|1|2|>>"},
        {ts_link(url_value), "<<tag#8|http://a.b|-1|-1|>>"},
        {ts_link("http://a.b"), "<<tag#8|http://a.b|-1|-1|>>"},
        {ts_link(std::string_view("http://a.b")), "<<tag#8|http://a.b|-1|-1|>>"},
        {ts_link(2.5), "<<tag#8|2.5|-1|-1|>>"},  // a fraction is kept, never truncated to an id
        {ts_drawscript(1), "<<tag#12|15|1|>>"},
        {ts_drawscript(2, -1), "<<tag#12|14|2|>>"},
        {ts_drawscript(-1), "<<tag#12|15|-1|>>"},
        {ts_drawscript("scr_test_message", -1), "<<tag#12|14|47|>>"},
        {ts_drawscript(id_value), "<<tag#12|15|47|>>"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.built, c.expected);
}

TEST_F(markup_test, numbers_are_written_whole_or_so_that_they_read_back) {
    for (double v : {0.0, -1.0, 255.0, 16777215.0, 0.5, -0.25, 1.0 / 3, 123456.789}) {
        const std::string text = engine::number_text(v);
        EXPECT_EQ(engine::read_number(text), v) << text;
        if (v == static_cast<long long>(v)) {
            EXPECT_EQ(text.find('.'), std::string::npos) << text;
        }
    }
    const struct {
        const char* text;
        double value;
    } reads[] = {{"12", 12}, {" 7", 7},  {"+3", 3},  {"-0.5", -0.5}, {".5", 0.5},      {"12px", 12}, {"abc", 0},
                 {"", 0},    {"inf", 0}, {"nan", 0}, {"1e999", 1e9}, {"-1e999", -1e9}, {"1e-999", 0}};
    for (const auto& r : reads) EXPECT_EQ(engine::read_number(r.text), r.value) << r.text;
    EXPECT_FALSE(engine::read_exact_number("12px"));
    EXPECT_EQ(engine::read_exact_number(" 12 "), 12);
}

TEST_F(markup_test, readers_with_and_without_an_end_word_and_with_constants) {
    const struct {
        std::string text;
        int position;
        std::string end_word;
        std::string argument;
        int next;
    } cases[] = {
        {"cherry|>", 1, "", "cherry", 8},
        {"cherry|>", 1, ">", "cherry", 8},  // "|" comes before the end word
        {">", 1, ">", ">", 2},
        {"ab>cd|", 1, ">", "ab>cd", 4},  // the end word is only an argument's start; ts_next finds it anywhere
        {"abc", 2, "", "bc", 4},         // no "|": the rest, and the length plus 1
        {"abc", 9, "", "", 4},
        {"ёж|да|", 4, "", "да", 7},  // positions count characters, not bytes
        {"ёж|да|", 1, "", "ёж", 4},
        {"a|b", 1, "|b", "a", 3},  // an end word holding "|" is never seen by ts_argument
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ts_argument(c.text, c.position, c.end_word), c.argument) << c.text << " @" << c.position;
        EXPECT_EQ(ts_next(c.text, c.position, c.end_word), c.next) << c.text << " @" << c.position;
    }

    ts_constant("cherry", 2);
    EXPECT_EQ(ts_argument("cherry|>", 1), "2");
    EXPECT_EQ(ts_argument("cherry|>", 1, ">"), "2");
    EXPECT_EQ(ts_argument("cherryX|", 1), "cherryX") << "only a whole argument is looked up";
    ts_constant(">", 5);
    EXPECT_EQ(ts_argument(">", 1, ">"), ">") << "the end word itself is not looked up";
}

TEST_F(markup_test, registries_keep_order_and_ts_init_replaces_them) {
    ts_add_keyword("[a]", "1");
    ts_add_keyword("[b]", "2");
    ts_add_keyword("[a]", "3");
    ts_replace_keyword("[a]", "9");
    ts_replace_keyword("[zzz]", "0");
    EXPECT_EQ(ts_flist, (std::vector<std::string>{"[a]", "9", "[b]", "2", "[a]", "3"}));

    ts_constant("half", 0.5);
    ts_constant("coin", 7);
    ts_constant("coin", 1);
    EXPECT_EQ(ts_varmap.at("half"), "0.5");
    EXPECT_EQ(ts_varmap.at("coin"), "1");

    usertag_add("<imgs:", -1, ">", 0);
    ts_justify(1), ts_effects(1), ts_wordwrapping(1), usertag_enable(1);
    EXPECT_EQ(ts_j + ts_symb_effects + ts_ww + ts_usertag_use, 4);

    ts_init();
    EXPECT_TRUE(ts_flist.empty() && ts_varmap.empty() && ts_usertags.empty());
    EXPECT_EQ(ts_j + ts_symb_effects + ts_ww + ts_usertag_use, 0);
}

// Text that is not ours must draw as typed: a tag in a note would otherwise become a link, an image or a
// routine call. Each case is laid out and drawn; what is drawn must be its characters, line by line.
TEST_F(markup_test, plain_text_draws_exactly_its_characters_whatever_markup_it_holds) {
    ts_add_keyword("[coin]", ts_image(coin));
    usertag_add("<link=", 1, ">", 47);
    usertag_enable(1);
    const struct {
        std::string typed;
        std::vector<std::string> lines;
    } cases[] = {
        {"<<tag#8|https://example.org|255|255|>>жми<<tag#8||-1|-1|>>",
         {"<<tag#8|https://example.org|255|255|>>жми<<tag#8||-1|-1|>>"}},
        {"<<tag#0|1|0|-1|-1|0|0|>>", {"<<tag#0|1|0|-1|-1|0|0|>>"}},
        {"a<<line#0|>>b", {"a<<line#0|>>b"}},
        {"<<<tag#3|255|>>>", {"<<<tag#3|255|>>>"}},
        {"<<tag#<<tag#3|255|>>", {"<<tag#<<tag#3|255|>>"}},
        {"[coin] и <link=x>", {"[coin] и <link=x>"}},
        {"Первая строка\nвторая\r\nтретья", {"Первая строка", "вторая", "третья"}},
        {"a < b > c", {"a < b > c"}},
        {"", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        formatted_text ft = text_format(ts_plain(c.typed), 0, -1);
        gfx.clear_calls();
        text_format_draw(0, 0, ft, 0, 0, 0);
        std::vector<std::string> drawn;
        double last_y = -1;
        for (const platform::draw_call& d : gfx.texts()) {
            if (drawn.empty() || d.y != last_y) drawn.emplace_back();
            drawn.back() += d.text;
            last_y = d.y;
        }
        if (drawn.empty()) drawn.emplace_back();
        EXPECT_EQ(drawn, c.lines);
        for (const platform::draw_call& d : gfx.calls) EXPECT_NE(d.type, platform::draw_call::kind::sprite);
        text_format_destroy(ft);
    }
}

// The break it puts in is invisible: kerning is off, so the width of a plain text is that of its
// characters drawn as one.
TEST_F(markup_test, plain_text_is_as_wide_as_its_characters) {
    const std::string typed = "1 << 2 <<tag#6|500|>> конец";
    formatted_text ft = text_format(ts_plain(typed), 0, -1);
    EXPECT_DOUBLE_EQ(ft.width, gfx.text_width(0, typed));
    text_format_destroy(ft);
}

}  // namespace

TEST(ts_spoken, keeps_only_what_a_reader_should_say) {
    struct row {
        std::string markup, spoken;
    };
    const std::vector<row> rows = {
        {ts_colour(255) + ts_outline(1, 0) + "ГАДАТЬ", "ГАДАТЬ"},
        {"Основное" + ts_line(20) + "Шут", "Основное Шут"},
        {"за\xc2\xa0руку  и\xc2\xadдти", "за руку идти"},
        {ts_plain("a<b <<line#1|>>"), "a<b <<line#1|>>"},  // a note's characters, never read as tags
        {"открытый <<font#1|", "открытый"},                // a tag left open: what follows is not drawn
        {ts_line() + " " + ts_font(1), ""},
    };
    for (const row& r : rows) EXPECT_EQ(ts_spoken(r.markup), r.spoken) << r.markup;
}
