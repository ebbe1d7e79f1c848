// ts_delete_lastchar: the markup's last unit goes, never half a tag.
#include "engine/edit.hpp"
#include "fixture.hpp"

using namespace engine_test;

namespace {
using edit_test = engine_fixture;

TEST_F(edit_test, each_rule_removes_one_whole_unit) {
    ts_add_keyword("[coin]", ts_image(coin));
    usertag_add("<imgs:", -1, ">", 0);  // registered, though user tags are off
    const struct {
        std::string markup, expected;
    } cases[] = {
        {"", ""},
        {"abc" + ts_colour(255), "abc"},
        {"abc", "ab"},
        {"x" + ts_image(4, -2, -1, 3, 0, 40), "x"},
        {"x" + ts_lineback(), "x"},
        {"a" + ts_colour(1) + ts_shake(2), "a" + ts_colour(1)},  // one tag per call
        {"a" + ts_drawscript(2.0, -1), "a"},                     // ids past 9
        {"ab>>", "ab>"},                                         // ">>" as plain text
        {ts_colour(1) + "ab>>", ts_colour(1) + "ab>"},           // a closer before it: plain text too
        {"100[coin]", "100"},
        {"100[coi", "100[co"},
        {"on <imgs:earth|>", "on "},
        {"on earth|>", "on earth|"},            // no trigger before the end word
        {"<imgs:>>abcdef>", "<imgs:>>abcdef"},  // the trigger search stops at a closer
        {"ёж", "ё"},
        {"a\xff", "a"},
        {"a\xd0\xb6", "a"},
        {"abc<<tag#3|25", "abc<<tag#3|2"},  // a tag cut short loses one character at a time
        {"<<tag#3|1|>", "<<tag#3|1|"},
    };
    for (const auto& c : cases) EXPECT_EQ(ts_delete_lastchar(c.markup), c.expected) << c.markup;

    ts_init();
    EXPECT_EQ(ts_delete_lastchar("100[coin]"), "100[coin") << "no longer a keyword";
}

TEST_F(edit_test, repeated_backspace_empties_any_markup) {
    ts_add_keyword("[c]", ts_image(2));
    usertag_add("<u:", -1, ">", 0);
    const std::string markup = "Вишня" + ts_font(1) + "[c]<u:a|>" + ts_line() + "x>>" + "\xe2\x82" + ts_lineback();
    std::string m = markup;
    int presses = 0;
    while (!m.empty() && presses < 1000) {
        const std::string next = ts_delete_lastchar(m);
        ASSERT_LT(next.size(), m.size()) << m;
        EXPECT_EQ(m.compare(0, next.size(), next), 0) << "only the end goes";
        m = next;
        ++presses;
    }
    EXPECT_EQ(presses, 15);
}

}  // namespace
