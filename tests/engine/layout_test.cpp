// text_format: line records, token arrays and the block, on the fake metrics (font 0: 10 x 20 px).
#include "fixture.hpp"

#include <cmath>

using namespace engine_test;

namespace {
using layout_test = engine_fixture;

// Every line but the terminator.
std::vector<line_record> lines_of(const formatted_text& t) {
    // EXPECT_, because googletest's fatal ASSERT_ macros compile only in functions that return
    // void.
    EXPECT_TRUE(t.line(t.line_count() - 1).is_terminator());
    // The records go into a new vector, so a caller may pass the temporary that text_format
    // returns and keep the result.
    return {t.lines->begin(), t.lines->end() - 1};
}

// Runs without a limit and with one of 300 px: the records are the same and only the block width
// differs.
TEST_F(layout_test, empty_markup_is_one_empty_line_then_the_terminator) {
    for (double max_width : {-1.0, 300.0}) {
        const formatted_text t = text_format("", 0, max_width);
        ASSERT_EQ(t.line_count(), 2u);
        const line_record& l = t.line(0);
        EXPECT_EQ(dump(l.tokens), "\"\"");
        EXPECT_EQ(l.top + l.line_height + l.line_width + l.halign + l.elements + l.justify, 0);
        // With no alignment tag valign is 1, while the terminator below has 0 there, so the two
        // records differ even for empty text.
        EXPECT_EQ(l.valign, 1);
        const line_record& end = t.line(1);
        EXPECT_TRUE(end.is_terminator());
        EXPECT_EQ(
            end.top + end.line_height + end.line_width + end.valign + end.halign + end.elements + end.justify, 0);
        EXPECT_EQ(t.height, 0);
        // Without a limit the block is as wide as its widest line, here 0; with one it takes the
        // limit itself, however short the text is.
        EXPECT_EQ(t.width, max_width < 0 ? 0 : max_width);
    }
}

TEST_F(layout_test, words_join_one_token_until_a_tag_record) {
    formatted_text t = text_format("Hello" + ts_outline(1) + " world!", 0, -1);
    auto lines = lines_of(t);
    ASSERT_EQ(lines.size(), 1u);
    // A record sits flat among the strings: the tag id 5, then its fields 1 0 1. Both words share
    // one style of token, so "Hello" ends only because the record comes between.
    EXPECT_EQ(dump(lines[0].tokens), "\"Hello\" 5 1 0 1 \" world!\"");
    // 5 characters of "Hello" and 7 of " world!" at 10 px each; the outline record adds nothing.
    EXPECT_EQ(lines[0].line_width, 120);
    EXPECT_EQ(lines[0].line_height, 20);
    EXPECT_EQ(lines[0].elements + lines[0].justify + lines[0].halign, 0);
    EXPECT_EQ(lines[0].valign, 1);
    EXPECT_EQ(t.width, 120);

    t = text_format(ts_halign(2) + "Hello" + ts_outline(1) + " world!", 0, -1);
    EXPECT_EQ(dump(t.line(0).tokens), "\"\" \"Hello\" 5 1 0 1 \" world!\"")
        << "an alignment tag leaves one empty string";
    // The tag argument is stored halved: 0, 1 and 2 become 0, 0.5 and 1.
    EXPECT_EQ(t.line(0).halign, 1);
}

// One tag of each kind in a row, so the dump pins both the tag ids and the order of their fields.
// Neighbouring records are separated by an empty string, which keeps a string slot after each
// record even where no text was written.
TEST_F(layout_test, every_tag_stores_its_fields_in_record_order) {
    const formatted_text t =
        text_format(ts_colour(255) + ts_font(1) + ts_space(7) + ts_underline(2, 65535) + ts_link(47.0, 1, 2) +
                        ts_shadow(1, 3, 4, 5, 0.5) + ts_shake(2) + ts_wave(6, 4) + ts_drawscript(1.0, -1) +
                        ts_glow(9) + ts_valign(0) + ts_link(std::string("http://a.b/c")),
                    0, -1);
    // Field order is not always argument order: the shadow called with 1, 3, 4, 5, 0.5 is stored
    // as 9 1 5 0.5 3 4. A link target is kept as a string even when given as a number, and the
    // link fields left out read -1. The valign tag leaves no record, only an extra empty string
    // before the last link.
    EXPECT_EQ(dump(t.line(0).tokens),
              "\"\" 3 255 \"\" 4 1 \"\" 6 7 \"\" 7 2 65535 \"\" 8 \"47\" 1 2 \"\" 9 1 5 0.5 3 4 \"\" 10 2 \"\" "
              "11 6 4 \"\" 12 14 1 \"\" 13 9 \"\" \"\" 8 \"http://a.b/c\" -1 -1 \"\"");
    EXPECT_EQ(t.line(0).line_width, 7) << "a space tag counts in the line width";
    EXPECT_EQ(t.line(0).valign, 0);
    // The current font is global state of the platform, so code that draws or measures after a
    // layout has to set its own font.
    EXPECT_EQ(platform::draw_get_font(), 1) << "the layout leaves the last font it set";
}

// The fit test is strict: a line must stay below the limit, and reaching it counts as too wide.
// Nine characters make 90 and stay, ten make 100 and wrap.
TEST_F(layout_test, a_word_that_ends_exactly_at_the_width_wraps) {
    const struct {
        std::string markup;
        std::vector<std::string> lines;
    } cases[] = {
        {"aaaa bbbb", {"aaaa bbbb"}},        // 90 < 100
        {"aaaa bbbbb", {"aaaa ", "bbbbb"}},  // 100: wraps
        {"aaaaaaaaaa", {"", "aaaaaaaaaa"}},  // as wide as the line at its start: an empty line first
    };
    for (const auto& c : cases) {
        const formatted_text t = text_format(c.markup, 0, 100);
        const auto lines = lines_of(t);
        ASSERT_EQ(lines.size(), c.lines.size()) << c.markup;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(shown(lines[i]), c.lines[i]) << c.markup;
            // justify marks the lines that were closed by wrapping; the last line ends with the
            // text and keeps 0.
            EXPECT_EQ(lines[i].justify, i + 1 < lines.size() ? 1 : 0) << c.markup;
        }
        EXPECT_EQ(t.width, 100);
    }
    const auto lines = lines_of(text_format("aaaaaaaaaa", 0, 100));
    // The word is too wide even at the line's start, so the line closes before it holds anything.
    // With height 0 it does not push the real line down, which is why the next top is still 0.
    EXPECT_EQ(lines[0].line_height, 0) << "the empty line takes no room";
    EXPECT_EQ(lines[1].top, 0);
}

// The value -1 is a marker, not a range: -5 and -1e300 are limits that nothing can meet, so "ab "
// wraps at once and leaves an empty line first. NaN behaves like -1. Unlimited, the block is 5
// characters or 50 px wide; with a limit of 0 or less its width is reported as 0, not as the
// negative number.
TEST_F(layout_test, only_minus_one_means_no_limit_and_a_width_of_0_or_less_wraps_every_word) {
    const struct {
        double max_width;
        std::vector<std::string> lines;
        double block_width;
    } cases[] = {
        {-1, {"ab cd"}, 50},        {std::nan(""), {"ab cd"}, 50},  {0, {"", "ab ", "cd"}, 0},
        {-5, {"", "ab ", "cd"}, 0}, {-1e300, {"", "ab ", "cd"}, 0},
    };
    for (const auto& c : cases) {
        const formatted_text t = text_format("ab cd", 0, c.max_width);
        std::vector<std::string> shown_lines;
        for (const line_record& l : lines_of(t)) shown_lines.push_back(shown(l));
        EXPECT_EQ(shown_lines, c.lines) << c.max_width;
        EXPECT_EQ(t.width, c.block_width) << c.max_width;
    }
    // An image in a block that nothing fits is no wider than nothing, never of a negative width.
    const formatted_text t = text_format(ts_image(square), 0, -5);
    for (const line_record& l : lines_of(t)) EXPECT_GE(l.line_width, 0);
}

// A space closes the word before it, so in "a  b" the first space belongs to "a " and the second
// stands as a word of its own. That lone space is what gets dropped, and only while the line has
// no tag record yet.
TEST_F(layout_test, a_lone_space_is_dropped_only_before_the_first_tag_record) {
    const struct {
        std::string markup, tokens;
    } cases[] = {
        {"a  b", "\"a b\""},                               // two spaces: the second goes
        {" a", "\"a\""},                                   // at the line's start
        {ts_colour(255) + "a  b", "\"\" 3 255 \"a  b\""},  // after a tag both stay
        {"a, b (c) d", "\"a, b (c) d\""},                  // after the other break characters it stays
    };
    for (const auto& c : cases) EXPECT_EQ(dump(text_format(c.markup, 0, -1).line(0).tokens), c.tokens) << c.markup;
    EXPECT_EQ(text_format("a  b", 0, -1).line(0).line_width, 30) << "a dropped space takes no room";

    // Justify mode keeps each word as a token of its own after a leading empty string. The opening
    // space goes, but the second space between the words stays and counts as an element: "a ", " "
    // and "b" make 3.
    ts_justify(1);
    const formatted_text j = text_format(" a  b", 0, -1);
    EXPECT_EQ(dump(j.line(0).tokens), "\"\" \"a \" \" \" \"b\"") << "in justify mode only at the line's start";
    EXPECT_EQ(j.line(0).elements, 3);
}

// With a limit of 100, "aaaa " takes 50 and "bbbbb " would bring it past the limit, so the first
// line wraps there. The second holds "bbbbb " and "cc ", 90 px, until the line tag closes it.
TEST_F(layout_test, justify_mode_drops_a_wrapped_lines_trailing_space_but_not_its_width) {
    ts_justify(1);
    const formatted_text t = text_format("aaaa bbbbb cc " + ts_line() + "dd ee ", 0, 100);
    const auto lines = lines_of(t);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(dump(lines[0].tokens), "\"\" \"aaaa\"");
    // Still five characters: the width was added up with the space, and trimming the token does
    // not take it back.
    EXPECT_EQ(lines[0].line_width, 50);
    EXPECT_EQ(lines[0].elements, 1);
    EXPECT_EQ(lines[0].justify, 1);
    EXPECT_EQ(dump(lines[1].tokens), "\"\" \"bbbbb \" \"cc\"") << "a line break trims too";
    EXPECT_EQ(lines[1].justify, 0);
    // Trimming happens when a wrap or a line tag closes a line; the end of the text does neither.
    EXPECT_EQ(dump(lines[2].tokens), "\"\" \"dd \" \"ee \"") << "the text's last line keeps its space";
}

// "aaaa " takes 50 px and six more characters make 110, past the limit of 100. The word is cut
// into "bb-" and "bbbb", although "bbb-" would reach only 90; the shorter piece leaves four
// characters for the next line.
TEST_F(layout_test, word_wrapping_splits_six_characters_but_never_five) {
    ts_wordwrapping(1);
    auto t = text_format("aaaa bbbbbb", 0, 100);
    auto lines = lines_of(t);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(shown(lines[0]), "aaaa bb-");
    EXPECT_EQ(lines[0].line_width, 80) << "the piece and its hyphen";
    EXPECT_EQ(lines[0].justify, 1);
    EXPECT_EQ(shown(lines[1]), "bbbb");

    // Five characters reach exactly 100, which does not fit either, but a word this short is moved
    // whole.
    lines = lines_of(text_format("aaaa bbbbb", 0, 100));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(shown(lines[0]), "aaaa ");
    EXPECT_EQ(shown(lines[1]), "bbbbb");

    ts_wordwrapping(0);
    lines = lines_of(text_format("aaaa bbbbbb", 0, 100));
    EXPECT_EQ(shown(lines[1]), "bbbbbb") << "without word wrapping the word moves whole";
}

// Eight letters and a hyphen make 90 px; a ninth letter would make 100 and not fit. So 25 letters
// go as 8, 8 and 9, the last nine fitting at 90 without a hyphen. Since the word is split at the
// line's start, no empty line comes first, unlike a long word with word wrapping off.
TEST_F(layout_test, a_word_longer_than_two_lines_is_split_again_and_again) {
    ts_wordwrapping(1);
    const auto lines = lines_of(text_format("abcdefghijklmnopqrstuvwxy", 0, 100));
    ASSERT_EQ(lines.size(), 3u);
    const char* expected[] = {"abcdefgh-", "ijklmnop-", "qrstuvwxy"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(shown(lines[i]), expected[i]);
        EXPECT_EQ(lines[i].line_height, 20);
        EXPECT_EQ(lines[i].top, 20.0 * static_cast<double>(i));
    }
    EXPECT_EQ(lines[0].line_width, 90);
}

// Each Cyrillic letter here is two bytes, so measuring or cutting by bytes would give other widths
// or split a letter. "Жили-были " is 10 characters or 100 px, "дед-" adds 40, and one more letter
// would reach the limit of 150. The hyphen inside "Жили-были" does not end a word: it stays one
// token.
TEST_F(layout_test, hyphenation_counts_characters_not_bytes) {
    ts_wordwrapping(1);
    ts_justify(1);
    const auto lines = lines_of(text_format("Жили-были дедушка", 0, 150));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(dump(lines[0].tokens), "\"\" \"Жили-были \" \"дед-\"");
    EXPECT_EQ(lines[0].elements, 2);
    EXPECT_EQ(lines[0].line_width, 140);
    EXPECT_EQ(dump(lines[1].tokens), "\"\" \"ушка\"");
}

// \xff can start no character, and \xd0 opens a two-byte one that "z" cannot complete. Each
// becomes one U+FFFD and "z" survives, so four characters of 10 px are measured.
TEST_F(layout_test, ill_formed_utf8_reads_as_replacement_characters) {
    const formatted_text t = text_format("a\xff\xd0z", 0, -1);
    EXPECT_EQ(dump(t.line(0).tokens), "\"a\xEF\xBF\xBD\xEF\xBF\xBDz\"");
    EXPECT_EQ(t.line(0).line_width, 40);
}

TEST_F(layout_test, images_are_sized_by_type_and_size_words) {
    // After the id 0 a record holds the sprite, the drawing type, width, height, the part's two
    // offsets and the two scales. For the 200 x 100 sprite, img_scale into 100 x 100 keeps the
    // proportions and gives 100 x 50 at 0.5, while img_fullscale stretches each side by itself,
    // 0.5 and 1. Both are stored with type 0, the scales telling them apart.
    const struct {
        std::string tag;
        double max_width;
        std::string record;  // id and fields as stored
    } cases[] = {
        {ts_image(wide, 100, 100, img_scale), -1, "0 4 0 100 50 0 0 0.5 0.5"},
        {ts_image(wide, 100, 100, img_partscale), -1, "0 4 1 100 100 0 0 1 1"},
        {ts_image(wide, 100, 100, img_fullscale), -1, "0 4 0 100 100 0 0 0.5 1"},
        {ts_image(wide, 50, 40, img_part, 10, 20), -1, "0 4 2 50 40 10 20 1 1"},
        {ts_image(wide, 50, 40, 7), -1, "0 4 2 50 40 0 0 1 1"},  // any other type draws a part
        {ts_image(wide, img_original, img_original), -1, "0 4 0 200 100 0 0 1 1"},
        {ts_image(wide), -1, "0 4 0 40 20 0 0 0.2 0.2"},  // standart: the font's height
        {ts_image(wide, img_original, img_original), 190, "0 4 0 190 95 0 0 0.95 0.95"},
        {ts_image(99, 30, 30, img_fullscale), -1, "0 99 0 30 30 0 0 0 0"},  // no such sprite: no division by 0
    };
    for (const auto& c : cases) {
        const formatted_text t = text_format("ab" + c.tag, 0, c.max_width);
        // The last line before the terminator, since the image may have wrapped: with a limit of
        // 190, "ab" and an image shrunk to 190 do not share a line.
        const line_record& l = t.line(t.line_count() - 2);
        // A line that holds only the image has 10 tokens, nine numbers and the closing empty
        // string; an eleventh means that "ab" stands before it.
        EXPECT_EQ(dump(l.tokens), (l.tokens.size() == 10 ? "" : "\"ab\" ") + c.record + " \"\"") << c.tag;
        EXPECT_EQ(l.elements, 1) << c.tag;
    }
}

// Eight characters take 80 px and the image needs 40, so the image moves on. Its record then opens
// the new line directly, without the empty string that a tag at the start of the text has before
// it.
TEST_F(layout_test, an_image_that_does_not_fit_opens_the_next_line_with_its_record) {
    const formatted_text t = text_format("aaaaaaa " + ts_image(square, 40, 40, img_fullscale) + "b", 0, 100);
    const auto lines = lines_of(t);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(dump(lines[0].tokens), "\"aaaaaaa \"");
    EXPECT_EQ(lines[0].elements, 0) << "the image left the line";
    EXPECT_EQ(lines[0].justify, 1);
    EXPECT_EQ(dump(lines[1].tokens), "0 5 0 40 40 0 0 1 1 \"b\"");
    EXPECT_EQ(lines[1].elements, 1);
    // The tallest item sets the height: the image's 40 against the font's 20. The width is 40 for
    // the image and 10 for "b".
    EXPECT_EQ(lines[1].line_height, 40);
    EXPECT_EQ(lines[1].line_width, 50);
    EXPECT_EQ(lines[1].top, 20);
    EXPECT_EQ(t.height, 60);

    ts_justify(1);
    EXPECT_EQ(dump(text_format("aaaaaaa " + ts_image(square, 40, 40, img_fullscale), 0, 100).line(0).tokens),
              "\"\" \"aaaaaaa\"")
        << "an image wrap trims the trailing space";
}

TEST_F(layout_test, line_breaks_add_their_gap_and_back_overlays_the_next_line) {
    auto lines = lines_of(text_format("Hello" + ts_line(20) + "world!", 0, -1));
    ASSERT_EQ(lines.size(), 2u);
    // The first line's 20 px plus the gap of 20 from the tag; the second line's own 20 then makes
    // the block 60 high.
    EXPECT_EQ(lines[1].top, 40);
    EXPECT_EQ(lines[0].justify + lines[1].justify, 0);
    EXPECT_EQ(text_format("Hello" + ts_line(20) + "world!", 0, -1).height, 60);

    const formatted_text back = text_format("Hello" + ts_lineback() + ts_halign(2) + "world!", 0, -1);
    lines = lines_of(back);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].top, 0);
    // The new line starts at the same top as the one before, which puts left-aligned and
    // right-aligned text on one row.
    EXPECT_EQ(lines[1].top, 0);
    EXPECT_EQ(lines[1].halign, 1);
    EXPECT_EQ(back.height, 20) << "an overlaid line adds no height";
    // Lines laid over each other do not add up in width: the wider one counts, "world!" with 6
    // characters against 50 px for "Hello".
    EXPECT_EQ(back.width, 60);
}

// Alignment is a running setting that is copied into a line when the line closes. That lets a tag
// late in a line move the whole line, and makes a line without a tag inherit what was last set.
TEST_F(layout_test, alignment_is_taken_when_the_line_closes_and_stays_in_force) {
    const auto lines = lines_of(text_format("ab" + ts_halign(2) + ts_valign(0) + "cd" + ts_line() + "ef" +
                                                ts_halign(1) + ts_line() + ts_halign(0) + "gh",
                                            0, -1));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].halign, 1) << "a tag in the middle governs the whole line";
    EXPECT_EQ(lines[0].valign, 0);
    EXPECT_EQ(lines[1].halign, 0.5);
    EXPECT_EQ(lines[1].valign, 0) << "still in force on the next line";
    EXPECT_EQ(lines[2].halign, 0);
}

// Keywords run in the order they were added, each over the text the earlier ones left: "[a]"
// becomes "[b]" and then "B". The order of the calls therefore matters, and a keyword whose
// replacement contains itself, as "x" to "xx", still ends.
TEST_F(layout_test, keywords_are_applied_in_order_before_layout) {
    ts_add_keyword("[coin]", ts_image(coin));
    ts_add_keyword("x", "xx");  // its own replacement is not searched again
    ts_add_keyword("[a]", "[b]");
    ts_add_keyword("[b]", "B");  // a later keyword matches inside an earlier replacement
    const formatted_text t = text_format("100[coin] x [a]", 0, -1);
    // Built with the same formatter that dump uses, so a scale without a short decimal form
    // matches digit for digit. The 24 px sprite is brought to the font's 20 px line.
    const std::string scale = engine::number_text(20.0 / 24);
    EXPECT_EQ(dump(t.line(0).tokens), "\"100\" 0 1 0 20 20 0 0 " + scale + " " + scale + " \" xx B\"");
}

// Names stand in for the tag id itself, a colour, a line gap, a sprite and two sizes. The -2
// behind "big" gives the sprite its own 24 x 24 at scale 1, and the gap puts the second line at 20
// + 20.
TEST_F(layout_test, constants_are_looked_up_in_every_argument) {
    ts_constant("red", 255);
    ts_constant("three", 3);
    ts_constant("gap", 20);
    ts_constant("coin", coin);
    ts_constant("big", -2);
    const formatted_text t = text_format("<<tag#three|red|>>a<<line#gap|>>b<<tag#0|coin|0|big|big|0|0|>>", 0, -1);
    const auto lines = lines_of(t);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(dump(lines[0].tokens), "\"\" 3 255 \"a\"");
    EXPECT_EQ(lines[1].top, 40);
    EXPECT_EQ(dump(lines[1].tokens), "\"b\" 0 1 0 24 24 0 0 1 1 \"\"");
}

// The parser never rejects markup; it takes what it can and goes on. After an unknown id there is
// no argument list to read, so one character is skipped and the remainder is shown: "xy|>>z"
// leaves "y|>>z". An id that is no number reads as -1, and a numeric argument is read up to its
// first odd character, so "12px" gives 12.
TEST_F(layout_test, markup_outside_the_grammar_is_read_as_far_as_it_goes) {
    const struct {
        std::string markup, tokens;
    } cases[] = {
        {"<<tag#99|xy|>>z", "\"\" 99 \"y|>>z\""},  // unknown id: one character skipped, the rest is text
        {"<<tag#abc|>>", "\"\" -1 \">\""},
        {"ab<<tag#3|", "\"ab\" 3 0 \"\""},  // cut short: missing arguments read as empty
        {"ab<<tag#3|12px|>>c", "\"ab\" 3 12 \"c\""},
        {"ab<<tag#", "\"ab\" -1 \"\""},
        {"<<tag#0|", "\"\" 0 0 0 0 0 0 0 0 0 \"\""},
        {"<<<<tag#3|1|>>", "\"<<\" 3 1 \"\""},
    };
    for (const auto& c : cases) {
        const formatted_text t = text_format(c.markup, 0, 100);
        EXPECT_EQ(dump(t.line(0).tokens), c.tokens) << c.markup;
    }
    // A line tag cut off before its argument still breaks the line.
    EXPECT_EQ(lines_of(text_format("a<<line#", 0, -1)).size(), 2u);
}

// Five characters at 10 px, then five at 12 px in font 1. The line takes the height of the larger
// font, 24, though half of it is in font 0. Digits, braces and underscores do not split the token.
TEST_F(layout_test, a_font_tag_changes_the_measurements_from_there_on) {
    const formatted_text t = text_format("a5b{c" + ts_font(1) + "_de[f", 0, -1);
    EXPECT_EQ(t.line(0).line_width, 50 + 60);
    EXPECT_EQ(t.line(0).line_height, 24);
    EXPECT_EQ(dump(t.line(0).tokens), "\"a5b{c\" 4 1 \"_de[f\"");
}

// --- user tags ------------------------------------------------------------------------------------------

struct user_tag_test : engine_fixture {
    // The arguments of each handler call, in call order; a test compares them to see what the
    // parser passed on.
    std::vector<std::vector<platform::value>> received;
    // Counted for handlers added through handler(); routines registered directly do not change it.
    int calls = 0;

    // Registers a handler that records its arguments and returns make(args).
    void handler(int id, std::function<std::string(const std::vector<platform::value>&)> make) {
        // The routine is stored and runs later, during text_format, so it takes its own copy of
        // make. It also holds this, and the fixture's destructor clears the routines so that none
        // is left pointing at a finished test.
        platform::routine_add(id, "h" + std::to_string(id),
                              [this, make](const std::vector<platform::value>& args) {
                                  received.push_back(args);
                                  ++calls;
                                  return platform::value(make(args));
                              });
    }
    // One image tag for each argument. Arguments arrive as text even when they were written as
    // numbers, hence the conversion.
    static std::string images(const std::vector<platform::value>& args) {
        std::string out;
        for (const auto& a : args) out += ts_image(engine::read_number(std::get<std::string>(a)));
        return out;
    }
};

// A count of -1 means read until the end word, so one tag serves any number of arguments,
// including none. Constants are resolved before the call: the handler gets "2", not "cherry". The
// second tag returns an empty string, and " and" and "!" close up into one token.
TEST_F(user_tag_test, a_variable_count_reads_arguments_up_to_the_end_word) {
    usertag_enable(1);
    ts_constant("cherry", 2);
    gfx.add_sprite(2, 20, 20);
    handler(0, images);
    usertag_add("<imgs:", -1, ">", 0);

    const formatted_text t = text_format("Hello, i am <imgs:cherry|5|> and<imgs:>!", 0, -1);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], (std::vector<platform::value>{std::string("2"), std::string("5")}));
    EXPECT_TRUE(received[1].empty());
    EXPECT_EQ(dump(t.line(0).tokens),
              "\"Hello, i am \" 0 2 0 20 20 0 0 1 1 \"\" 0 5 0 20 20 0 0 0.5 0.5 \" and!\"");
}

// With a fixed count the parser stops after that many arguments and steps over as many characters
// as the end word has. "</link" with count 0 therefore swallows the ">" right behind it.
TEST_F(user_tag_test, a_fixed_count_skips_the_end_word_by_its_length) {
    usertag_enable(1);
    handler(49, [](const std::vector<platform::value>& a) {
        // A result may hold several tags; each is laid out as if it had stood in the markup, here
        // a colour, a link and an underline record.
        return ts_colour(32768) + ts_link(std::get<std::string>(a.at(0))) + ts_underline(1);
    });
    handler(50, [](const std::vector<platform::value>&) { return ts_link() + ts_underline(); });
    usertag_add("<link=", 1, ">", 49);
    usertag_add("</link", 0, ">", 50);
    const formatted_text t = text_format("see:<link=47|>me</link>.", 0, -1);
    EXPECT_EQ(dump(t.line(0).tokens),
              "\"see:\" 3 32768 \"\" 8 \"47\" -1 -1 \"\" 7 1 -1 \"me\" 8 \"\" -1 -1 \"\" 7 0 -1 \".\"");

    // Switching user tags off leaves them registered, but their triggers are no longer looked for.
    usertag_enable(0);
    EXPECT_EQ(shown(text_format("<link=47|>me", 0, -1).line(0)), "<link=47|>me") << "off: plain text";
}

// Ill-formed bytes in the markup, in a constant or in a result reach neither a handler nor a token: each
// reads as U+FFFD, as it does with user tags off.
TEST_F(user_tag_test, ill_formed_bytes_read_as_replacement_characters_everywhere) {
    usertag_enable(1);
    ts_varmap["bad"] = "c\xff";  // constants are numbers, but the map takes any text
    handler(0, [](const std::vector<platform::value>& a) {
        std::string out;
        for (const auto& v : a) out += std::get<std::string>(v) + "/";
        return out + "\xd0";  // cut short
    });
    // The result ends in \xd0 and the text behind the tag begins with \xbf. Joined as raw bytes
    // they would form one valid character, so the result has to be cleaned before it is inserted;
    // the expected two U+FFFD in a row before "z" check this.
    usertag_add("<e:", -1, ">", 0);
    const formatted_text t = text_format("a\xff<e:b\xe2\x82|bad|>\xbfz", 0, -1);
    const std::string r = "\xEF\xBF\xBD";
    ASSERT_EQ(received.size(), 1u);
    // The cut-off \xe2\x82 gives two replacement characters, one for each byte, and the bad byte
    // from the constant is replaced before the handler sees it.
    EXPECT_EQ(received[0], (std::vector<platform::value>{"b" + r + r, "c" + r}));
    EXPECT_EQ(dump(t.line(0).tokens), "\"a" + r + "b" + r + r + "/c" + r + "/" + r + r + "z\"");
}

// Keywords are replaced before user tags run, so "[coin]" in a result comes too late and stays
// text, while the line tag beside it still breaks the line.
TEST_F(user_tag_test, the_result_is_read_as_markup_but_not_searched_for_keywords) {
    usertag_enable(1);
    ts_add_keyword("[coin]", ts_image(coin));
    handler(3, [](const std::vector<platform::value>&) { return "[coin]" + ts_line() + "x"; });
    platform::routine_add(4, "number", [](const std::vector<platform::value>&) { return platform::value(7.0); });
    usertag_add("<u>", 0, "", 3);
    usertag_add("<n>", 0, "", 4);
    const auto lines = lines_of(text_format("a<u>b<n>c", 0, -1));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(shown(lines[0]), "a[coin]");
    EXPECT_EQ(shown(lines[1]), "xbc") << "a result that is not text inserts nothing";
}

// Results are searched for user tags again, so "<me>" feeds itself and "<a>" and "<b>" feed each
// other. Only the expansion allowance, computed from the markup's length, ends this.
TEST_F(user_tag_test, self_expanding_tags_stop_at_the_budget_and_the_rest_is_plain_text) {
    usertag_enable(1);
    handler(5, [](const std::vector<platform::value>&) { return std::string("<me>"); });
    handler(6, [](const std::vector<platform::value>&) { return std::string("<b>"); });
    handler(7, [](const std::vector<platform::value>&) { return std::string("<a>"); });
    usertag_add("<me>", 0, "", 5);
    usertag_add("<a>", 0, "", 6);
    usertag_add("<b>", 0, "", 7);

    for (const std::string markup : {"x<me>y", "x<a>y"}) {
        calls = 0;
        const formatted_text first = text_format(markup, 0, -1);
        EXPECT_EQ(static_cast<std::size_t>(calls), usertag_expansions(markup.size())) << markup;
        EXPECT_EQ(shown(first.line(0)).substr(0, 1), "x");
        EXPECT_NE(shown(first.line(0)).find(">y"), std::string::npos) << "the last trigger is text";
        // The second layout gets the same number of expansions, so what the first one used up is
        // not carried over.
        calls = 0;
        const formatted_text again = text_format(markup, 0, -1);
        EXPECT_EQ(static_cast<std::size_t>(calls), usertag_expansions(markup.size())) << "deterministic";
        EXPECT_EQ(dump(again.line(0).tokens), dump(first.line(0).tokens));
    }
}

TEST_F(user_tag_test, a_handler_that_lays_out_its_own_tag_shares_the_budget) {
    usertag_enable(1);
    handler(8, [](const std::vector<platform::value>&) {
        // The nested layout's result is thrown away; what counts is that it meets the same tag and
        // calls this handler again from inside.
        text_format("<r>", 0, -1);
        return std::string("r");
    });
    usertag_add("<r>", 0, "", 8);
    const formatted_text t = text_format("<r>", 0, -1);
    EXPECT_LE(calls, 40) << "nesting is cut short long before the stack runs out";
    EXPECT_FALSE(shown(t.line(0)).empty());
}

// An insertion may be far longer than the tag or empty, and the reading position has to follow.
// Text behind the tag, a second tag right after it and a tag at the very end are the places where
// a wrong offset would lose or repeat characters.
TEST_F(user_tag_test, results_longer_or_shorter_than_the_tag_leave_the_rest_whole) {
    usertag_enable(1);
    handler(10, [](const std::vector<platform::value>&) { return std::string(300, 'L'); });
    handler(11, [](const std::vector<platform::value>&) { return std::string(); });
    usertag_add("<long>", 0, "", 10);
    usertag_add("<gone>", 0, "", 11);
    const struct {
        std::string markup, shown;
    } cases[] = {
        {"<long>rest", std::string(300, 'L') + "rest"},
        {"a<gone>b<long>c<gone>", "ab" + std::string(300, 'L') + "c"},
        {"<long><long>", std::string(600, 'L')},
    };
    for (const auto& c : cases) EXPECT_EQ(shown(text_format(c.markup, 0, -1).line(0)), c.shown) << c.markup;
}

// The tag begins just where a new word would, so the word before it in that place is empty.
// Counting it would give 3 elements and spread a justified line over a gap that nobody sees.
TEST_F(user_tag_test, a_tag_where_a_word_starts_adds_no_element_to_justify_by) {
    usertag_enable(1);
    ts_justify(1);
    handler(12, [](const std::vector<platform::value>&) { return ts_image(coin, 20, 20, img_fullscale); });
    usertag_add("<c>", 0, "", 12);
    const formatted_text t = text_format("aa <c>", 0, -1);
    const std::string scale = engine::number_text(20.0 / 24);
    EXPECT_EQ(dump(t.line(0).tokens), "\"\" \"aa \" 0 1 0 20 20 0 0 " + scale + " " + scale + " \"\"");
    EXPECT_EQ(t.line(0).elements, 2) << "the word and the image";
}

// "<big>abc" is 8 bytes, and the result is one byte over the allowance for that length. The
// handler has already run by then, but its text is dropped as a whole and the tag is kept as
// written, not cut to fit.
TEST_F(user_tag_test, a_result_past_the_byte_budget_leaves_the_tag_as_text) {
    usertag_enable(1);
    handler(13,
            [](const std::vector<platform::value>&) { return std::string(usertag_inserted_bytes(8) + 1, 'x'); });
    usertag_add("<big>", 0, "", 13);
    const formatted_text t = text_format("<big>abc", 0, -1);
    EXPECT_EQ(shown(t.line(0)), "<big>abc");
    EXPECT_EQ(calls, 1) << "and no further tag is expanded";
}

// A tag whose argument doubles at each expansion runs out of bytes, one that yields itself runs out of
// expansions: the default budget stops both, a lowered one stops them sooner, and ts_init gives the
// default back.
TEST_F(user_tag_test, the_budget_stops_runaway_expansions_and_can_be_lowered) {
    // Each run starts from ts_init, which restores the default budget, so usertag_budget must come
    // after it. Handlers and tags are set up again for the same reason, and the counters are
    // cleared so that a run reports only itself.
    const auto expand = [&](usertag_budget_record budget, const std::string& markup) {
        ts_init();
        usertag_enable(1);
        usertag_budget(budget.expansions, budget.bytes);
        handler(14, [](const std::vector<platform::value>& a) {
            const std::string& s = std::get<std::string>(a.at(0));
            // The argument doubles with each call, 2, 4, 8 and so on, so the bytes grow fast while
            // the number of calls stays small.
            return "<grow:" + s + s + "|>";
        });
        handler(15, [](const std::vector<platform::value>&) { return std::string("<me>"); });
        usertag_add("<grow:", 1, ">", 14);
        usertag_add("<me>", 0, "", 15);
        calls = 0;
        received.clear();
        const formatted_text t = text_format(markup, 0, -1);
        EXPECT_NE(shown(t.line(0)).find(markup.substr(0, 4)), std::string::npos) << "what is left is text";
        return calls;
    };
    const usertag_budget_record by_default, lowered{100, 64 * 1024};
    for (const auto& budget : {by_default, lowered}) {
        SCOPED_TRACE(budget.expansions);
        expand(budget, "<grow:ab|>");
        std::size_t longest = 0;
        for (const auto& args : received) longest = std::max(longest, std::get<std::string>(args.at(0)).size());
        EXPECT_LE(longest, budget.bytes) << "no argument past the budget reached a handler";
        // When the argument has L bytes, the earlier results came to about 2L and this one adds
        // about 2L more. The run therefore stops when 4L is near the budget, and the factor 8
        // leaves a margin.
        EXPECT_GT(longest * 8, budget.bytes) << "it ran until the bytes ran out";
        // The 4 is the length of "<me>": the allowance grows with the markup. A budget of 100
        // gives 104 calls.
        EXPECT_EQ(static_cast<std::size_t>(expand(budget, "<me>")), budget.expansions + 4);
    }
    // The two runs may be evaluated in either order; each resets the engine and returns its own
    // count.
    EXPECT_LT(expand(lowered, "<grow:ab|>"), expand(by_default, "<grow:ab|>"));
    ts_init();
    EXPECT_EQ(ts_usertag_budget, by_default);
}

// About 32 KB of markup with a tag in each of 3000 words. The allowance grows with the markup's
// length, so ordinary long text is not taken for a runaway. Numbering the arguments makes a
// skipped, repeated or swapped expansion show up in the compared text.
TEST_F(user_tag_test, long_markup_with_many_user_tags_expands_them_all) {
    usertag_enable(1);
    handler(9, [](const std::vector<platform::value>& a) { return "[" + std::get<std::string>(a.at(0)) + "]"; });
    usertag_add("<v:", 1, ">", 9);
    std::string markup, expected;
    for (int i = 0; i < 3000; ++i) {
        markup += "w<v:" + std::to_string(i) + "|> ";
        expected += "w[" + std::to_string(i) + "] ";
    }
    const formatted_text t = text_format(markup, 0, -1);
    EXPECT_EQ(calls, 3000);
    EXPECT_EQ(shown(t.line(0)), expected);
}

}  // namespace
