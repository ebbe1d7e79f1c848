// The example screens played as a user does: typing, dragging, Backspace, clicking links.
#include "engine/hyphenation.hpp"
#include "engine/layout.hpp"
#include "engine/utf8.hpp"
#include "fixture.hpp"
#include "screens/o_test.hpp"
#include "screens/o_test_other.hpp"
#include "screens/o_test_text.hpp"
#include "screens/o_test_wordwrapper.hpp"

using namespace showcase_test;
using namespace showcase;
using kind = platform::draw_call::kind;

namespace {
using showcase_screens = showcase_fixture;

// What the typed-text line of the keyword screen shows: each text call after the prefix with its colour,
// and the sprites drawn.
struct shown_piece {
    std::string text;
    platform::colour col;
    // Needed for EXPECT_EQ to compare whole vectors of pieces.
    bool operator==(const shown_piece&) const = default;
};

TEST_F(showcase_screens, the_keyword_screen_shows_typed_keywords_as_what_they_stand_for_once_complete) {
    // Only a complete keyword is replaced. In "[red]I[whi" the first one colours what follows
    // while the unfinished "[whi" stays as typed, in red; "[re" alone stays as typed in white. A
    // finished [coin] leaves no text and is counted as a sprite instead.
    const struct {
        const char* typed;
        std::vector<shown_piece> shown;
        int coins;
    } cases[] = {
        {"[red]I[white] have [red]99[white][coin]", {{"I", c_red}, {" have ", c_white}, {"99", c_red}}, 1},
        {"[red]I[whi", {{"I[whi", c_red}}, 0},
        {"[re", {{"[re", c_white}}, 0},
        {"99[coi", {{"99[coi", c_white}}, 0},
    };
    for (const auto& c : cases) {
        // Each case opens the screen again and expects nothing but its own text, so what the case
        // before typed must be gone by then.
        open("r_test_keyword");
        type(c.typed);
        std::vector<shown_piece> shown;
        for (const auto& t : gfx.texts())
            if (t.font != f_label && t.y >= 410 && t.y < 500 && t.x < 500) shown.push_back({t.text, t.col});
        const std::string prefix = "typed_text: ";
        ASSERT_FALSE(shown.empty());
        ASSERT_EQ(shown[0].text.rfind(prefix, 0), 0u);
        shown[0].text.erase(0, prefix.size());
        // The prefix shares a text call with whatever follows in the same colour. For "[re" the
        // first piece is "typed_text: [re" and keeps "[re"; for "[red]I" the colour changes
        // straight after the prefix, so nothing is left of that piece and it is dropped.
        if (shown[0].text.empty()) shown.erase(shown.begin());
        EXPECT_EQ(shown, c.shown) << c.typed;
        int coins = 0;
        for (const auto& s : gfx.calls)
            if (s.type == kind::sprite && s.id == s_coin && s.y >= 400 && s.y < 500) ++coins;
        EXPECT_EQ(coins, c.coins) << c.typed;
    }
}

TEST_F(showcase_screens, backspace_on_the_keyword_screen_takes_back_one_typed_character) {
    open("r_test_keyword");
    // The first Backspace must remove both bytes of the letter, as taking one would leave broken
    // UTF-8 behind. The second removes the "a", and the third finds the text empty and must leave
    // it so.
    type("a\u0451");  // a Cyrillic letter is one character of two bytes
    key(platform::key_back);
    EXPECT_EQ(r.typed_text(), "a");
    key(platform::key_back);
    key(platform::key_back);
    EXPECT_EQ(r.typed_text(), "");
}

// A phone's keyboard comes up only through the page's text box, which the screen asks for while it is up.
TEST_F(showcase_screens, the_keyword_screen_asks_for_the_phones_text_box_over_its_typed_line_while_it_is_up) {
    open("r_test_keyword");
    ASSERT_TRUE(gfx.typing.shown);
    // The box has to cover the typed line from its top at 410 to the bottom of a line in f_norm,
    // without reaching past the right edge of the canvas.
    EXPECT_LE(gfx.typing.y, 410);
    EXPECT_GE(gfx.typing.y + gfx.typing.h, 410 + platform::fake_backend::font_line_height(f_norm));
    EXPECT_LE(gfx.typing.x + gfx.typing.w, showcase::canvas_w);
    // Going to another screen ends the keyword screen, and the request for the box has to end with
    // it.
    open("r_test_tag_other");
    EXPECT_FALSE(gfx.typing.shown);
}

TEST_F(showcase_screens, the_typewriter_grows_by_a_third_of_a_character_and_restarts_after_the_whole_text) {
    open("r_test_text");
    auto* text = r.find<o_test_text>();
    ASSERT_TRUE(text);
    EXPECT_DOUBLE_EQ(text->count, 0.3);
    double last = text->count;
    int frames = 1;
    // A count of 0 marks the restart, and last keeps the value from the frame before it. The limit
    // stops the loop if the restart never comes: 5000 frames at 0.3 would be 1500 characters.
    while (text->count != 0 && frames < 5000) {
        last = text->count;
        frame();
        ++frames;
    }
    ASSERT_EQ(text->count, 0) << "it never restarted";
    EXPECT_GT(last, 100) << "the whole text was shown before the restart";
    frame();
    EXPECT_DOUBLE_EQ(text->count, 0.3) << "and types again from empty";
}

// The width is the pointer's x less 10: 310 gives 300, 9 gives -1 and 5 gives -5. Nothing clamps
// it, so the negative values reach the layout.
TEST_F(showcase_screens, the_word_wrap_width_follows_the_held_pointer_without_bounds) {
    open("r_test_wordwrapper");
    auto* ww = r.find<o_test_wordwrapper>();
    ASSERT_TRUE(ww);
    EXPECT_EQ(ww->width, 500);
    // The line count at the starting width, to show below that the narrower width really laid the
    // text out again and did not just change the number.
    const std::size_t at_500 = ww->txt_id.line_count();

    move(310, 100);
    EXPECT_EQ(ww->width, 500) << "only while the button is held";
    press(310, 100);
    EXPECT_EQ(ww->width, 300);
    EXPECT_GT(ww->txt_id.line_count(), at_500);
    const auto lines = calls_of(kind::line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].x, 320);

    move(9, 100);
    EXPECT_EQ(ww->width, -1);
    // No limit: the heading, both paragraphs and the picture each on one line, and the terminator.
    EXPECT_EQ(ww->txt_id.line_count(), 5u);

    // Only -1 means no limit. Any other negative width is a real one that no word fits, so -5
    // breaks after each word although it is just 4 px away from the unlimited case.
    move(5, 100);
    EXPECT_EQ(ww->width, -5);
    EXPECT_GT(ww->txt_id.line_count(), 70u) << "every word on a line of its own";

    release(5, 100);
    // Without the button the pointer no longer sets the width, so -5 stays instead of becoming
    // 390.
    move(400, 100);
    EXPECT_EQ(ww->width, -5);
}

TEST_F(showcase_screens, backspace_on_the_word_wrap_screen_removes_one_unit_at_a_time_down_to_empty) {
    open("r_test_wordwrapper");
    auto* ww = r.find<o_test_wordwrapper>();
    ASSERT_TRUE(ww);
    const std::string before = ww->txt;
    key(platform::key_back);
    // This compares bytes, so it relies on the example text ending in a one-byte character that is
    // not part of a tag or keyword.
    EXPECT_EQ(ww->txt, before.substr(0, before.size() - 1)) << "the last character first";
    int presses = 1;
    while (!ww->txt.empty() && presses < 2000) {
        const std::size_t length = ww->txt.size();
        key(platform::key_back);
        ++presses;
        // Each press must shorten the text, so a Backspace that does nothing fails at once instead
        // of using up the 2000 presses.
        ASSERT_LT(ww->txt.size(), length);
    }
    ASSERT_TRUE(ww->txt.empty());
    EXPECT_LT(presses, 500) << "tags and keywords went as whole units";
    EXPECT_EQ(ww->txt_id.line_count(), 2u) << "laid out again at once: one empty line and the terminator";
    key(platform::key_back);
    EXPECT_EQ(ww->txt, "");
}

TEST_F(showcase_screens, free_play_keeps_the_engine_state_of_the_screen_it_was_entered_from) {
    // Free play takes over wrapping, justification, user tags and keywords as they were; only the
    // effects are forced on. The counts are exact, so leftovers between cases would show:
    // r_test_other expects no keywords right after the six of r_test_keyword.
    const struct {
        const char* from;
        double wrapping, justify, usertags;
        std::size_t keywords, tags;
    } cases[] = {
        {"r_test", 0, 0, 0, 1, 0},
        {"r_test_keyword", 0, 0, 0, 6, 0},
        {"r_test_other", 0, 0, 1, 0, 4},
        {"r_test_wordwrapper", 1, 1, 1, 1, 0},
    };
    for (const auto& c : cases) {
        open(c.from);
        key(platform::key_f1);
        ASSERT_EQ(r.screen_name(), "r_testing_area");
        EXPECT_EQ(ts_ww, c.wrapping) << c.from;
        EXPECT_EQ(ts_j, c.justify) << c.from;
        EXPECT_EQ(ts_usertag_use, c.usertags) << c.from;
        // The list holds two entries for each keyword, hence the half.
        EXPECT_EQ(ts_flist.size() / 2, c.keywords) << c.from;
        EXPECT_EQ(ts_usertags.size(), c.tags) << c.from;
        EXPECT_EQ(ts_symb_effects, 1) << "effects are always on in free play";
    }
}

TEST_F(showcase_screens, links_show_the_message_or_open_the_configured_addresses_on_release) {
    const struct {
        const char* screen;
        const char* context;  // where the link's word stands in what is drawn
        // Counted in bytes from the start of context: in "on me to" byte 3 is the "m" of the link.
        // The words around it tell this "me" from others on the screen.
        std::size_t at;
        platform::colour hover;
        std::vector<std::string> messages, urls;
    } cases[] = {
        {"r_test_tag_other", "ME", 0, c_green, {"TEST MESSAGE"}, {}},
        {"r_test_tag_other", "URL-PAGE", 0, c_green, {}, {web_url()}},
        {"r_test", "DOCUMENTATION", 0, c_green, {}, {doc_url()}},
        {"r_test_other", "on me to", 3, c_lime, {"TEST MESSAGE"}, {}},
        {"r_testing_area", "on ME to", 3, c_green, {"TEST MESSAGE"}, {}},
    };
    for (const auto& c : cases) {
        // The backend keeps messages and addresses across screens, so both are emptied before each
        // case for the exact comparisons at the end.
        gfx.messages.clear();
        gfx.opened_urls.clear();
        open(c.screen);
        // The position is taken once, before the pointer moves, and serves for the move, the press
        // and the release. The colour has to be looked up anew after each of them, because every
        // event runs a frame that replaces the recorded calls.
        const auto [x, y] = middle_of(text_call(c.context, c.at));
        move(x, y);
        EXPECT_EQ(text_call(c.context, c.at).col, c.hover) << c.screen << ": under the pointer";
        press(x, y);
        EXPECT_EQ(text_call(c.context, c.at).col, c_red) << c.screen << ": while pressed";
        EXPECT_TRUE(gfx.messages.empty() && gfx.opened_urls.empty()) << "nothing before the release";
        release(x, y);
        EXPECT_EQ(gfx.messages, c.messages) << c.screen << " " << c.context;
        EXPECT_EQ(gfx.opened_urls, c.urls) << c.screen << " " << c.context;
    }
}

TEST_F(showcase_screens, the_closing_link_tag_restores_the_colour_of_layout_time) {
    // The closing link routine writes the current colour into its tag when the text is laid out.
    // The white set after opening must therefore not reach the text behind the link: byte 6, the
    // "t" of "to", stays yellow, while byte 3 is inside the link and green.
    platform::draw_set_colour(c_yellow);  // the colour when the screen lays its text out
    open("r_test_other");
    platform::draw_set_colour(c_white);
    frame();
    EXPECT_EQ(text_call("on me to", 3).col, c_green);
    EXPECT_EQ(text_call("on me to", 6).col, c_yellow);
}

TEST_F(showcase_screens, the_three_ways_draw_the_same_text_in_the_same_places) {
    open("r_test");
    auto* test = r.find<o_test>();
    ASSERT_TRUE(test);
    std::vector<platform::draw_call> first, second;
    for (const auto& c : gfx.texts()) {
        if (c.font == f_label || c.y < 400 || c.y >= 600) continue;  // the labels, the link line below
        // The columns are 300 px apart: the first way draws left of 300 and the second from 300 to
        // 600. The third adds no text calls here because it is drawn as a picture.
        if (c.x < 300)
            first.push_back(c);
        else if (c.x < 600)
            second.push_back(c);
    }
    ASSERT_FALSE(first.empty());
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(second[i].text, first[i].text);
        EXPECT_EQ(second[i].x, first[i].x + 300);
        EXPECT_EQ(second[i].y, first[i].y);
    }
    // The third is one picture of the same block: its margin of 5 px around the laid-out size.
    ASSERT_TRUE(gfx.target_exists(test->txt_s.surface));
    // 5 px on either side makes the 10.
    EXPECT_EQ(gfx.target_width(test->txt_s.surface), test->txt_format.width + 10);
    EXPECT_EQ(gfx.target_height(test->txt_s.surface), test->txt_format.height + 10);
}

TEST_F(showcase_screens, leaving_a_screen_releases_its_cached_pictures) {
    for (const char* screen : {"r_test", "r_test_text"}) {
        open(screen);
        std::vector<int> targets;
        // The backend numbers its targets from 1, so this finds the ones still alive while the
        // screen is up. They must be noted before Enter, since afterwards nothing tells which of
        // them belonged to the screen.
        for (int id = 1; id <= gfx.targets_created; ++id)
            if (gfx.target_exists(id)) targets.push_back(id);
        ASSERT_FALSE(targets.empty()) << screen;
        key(platform::key_enter);
        for (int id : targets) EXPECT_FALSE(gfx.target_exists(id)) << screen;
    }
}

}  // namespace

namespace {

// The word-wrap example's key H: the same paragraph split by the default rule, then only where the
// dictionary allows; the label says which is on.
TEST_F(showcase_screens, h_switches_the_word_wrap_example_to_dictionary_breaks_and_back) {
    // The dictionary is held by the engine and not by the fixture, so the test has to unload it
    // itself at the end.
    engine::load_hyphenation_dictionary(engine::script::latin, TAROT_HYPHEN_DIR_FOR_TESTS "/hyph_en_US.dic");
    open("r_test_wordwrapper");
    auto* ww = r.find<o_test_wordwrapper>();
    ASSERT_TRUE(ww);
    press(310, 300);  // the width follows the pointer: 300
    release(310, 300);
    // Each hyphenated piece with the word it was cut from: the piece, then the next line's first word.
    auto pieces = [&] {
        std::vector<std::pair<std::string, std::string>> out;
        const formatted_text& t = ww->txt_id;
        // The last line is the terminator and a piece needs a text line after it, so the loop
        // stops two short. Writing i + 2 on the left avoids count - 2, which would wrap round for
        // a count below 2.
        for (std::size_t i = 0; i + 2 < t.line_count(); ++i) {
            const auto& tokens = t.line(i).tokens;
            const auto* last = std::get_if<std::string>(&tokens.back());
            if (!last || last->empty() || last->back() != '-') continue;
            std::string rest;
            for (const auto& tk : t.line(i + 1).tokens)
                if (const auto* s = std::get_if<std::string>(&tk); s && !s->empty()) {
                    // The rest of the word ends at the first space, comma or full stop, or with
                    // the token if there is none. A line ending in "exam-" before one starting
                    // "ple, and" gives the piece "exam" and the word "example".
                    rest = s->substr(0, s->find_first_of(" ,."));
                    break;
                }
            const std::string piece = last->substr(0, last->size() - 1);
            out.emplace_back(piece, piece + rest);
        }
        return out;
    };
    frame();
    EXPECT_TRUE(drew("Hyphenation: plain rule (press H for the dictionary)"));
    const auto by_rule = pieces();
    ASSERT_FALSE(by_rule.empty());

    key('H');
    // key() has already run the frame that handles the press; the label is read from the one after
    // it.
    frame();
    EXPECT_EQ(ww->dictionary, 1);
    EXPECT_EQ(ww->width, 300) << "the same paragraph at the same width";
    EXPECT_TRUE(drew("Hyphenation: dictionary (press H for the plain rule)"));
    const auto by_dictionary = pieces();
    ASSERT_FALSE(by_dictionary.empty());
    // Text and width are the same as before, so only the rule for breaking can account for the
    // difference.
    EXPECT_NE(by_dictionary, by_rule);
    for (const auto& [piece, word] : by_dictionary) {
        const auto breaks = engine::dictionary_breaks(word);
        ASSERT_TRUE(breaks) << word;
        // The breaks are positions counted in characters, so the piece is measured with
        // utf8::length and not in bytes. For "exam" out of "example", 4 would have to be among the
        // breaks of the whole word.
        EXPECT_NE(std::find(breaks->begin(), breaks->end(), engine::utf8::length(piece)), breaks->end())
            << piece << "- of " << word;
    }

    key('H');
    frame();
    EXPECT_EQ(ww->dictionary, 0);
    // The same pieces as at first, although the dictionary is still loaded: the switch decides,
    // not whether a dictionary is there.
    EXPECT_EQ(pieces(), by_rule);
    engine::unload_hyphenation_dictionaries();
}

TEST_F(showcase_screens, the_labels_are_spelt_right) {
    auto shown = [&] {
        std::string all;
        // The space keeps the end of one text call from joining the start of the next into a
        // match.
        for (const auto& t : gfx.texts()) all += t.text + " ";
        return all;
    };
    open("r_test");
    EXPECT_NE(shown().find("Third way, fastest"), std::string::npos);
    open("r_test_tag_other");
    EXPECT_NE(shown().find("ts_link/ts_underline/ts_glow"), std::string::npos);
}

}  // namespace
