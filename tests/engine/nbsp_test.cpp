// U+00A0: a space the layout never breaks a line at, measured as a space, one word with its neighbours.
#include "fixture.hpp"

using namespace engine_test;

namespace {
using nbsp_test = engine_fixture;

const std::string nb = "\u00A0";

std::vector<line_record> lines_of(const formatted_text& t) { return {t.lines->begin(), t.lines->end() - 1}; }

TEST_F(nbsp_test, never_starts_or_ends_a_line_at_any_width_wrapping_or_justifying) {
    // Card-like prose: a dash tied to the word before it, one-letter words tied to the word after them.
    const std::string text = "небрежность" + nb + "— последствия и" + nb + "в" + nb + "доме, с" + nb + "ним а" +
                             nb + "также знакомстве" + nb + "— на спокойное";
    for (int flags = 0; flags < 4; ++flags) {
        ts_init();
        ts_wordwrapping(flags & 1);
        ts_justify(flags >> 1);
        for (double width = 20; width <= 400; width += 10) {
            const auto lines = lines_of(text_format(text, 0, width));
            std::string all;
            for (const line_record& l : lines) {
                const std::string s = shown(l);
                all += s;
                if (s.empty()) continue;
                EXPECT_NE(s.rfind(nb, 0), 0u) << width << " flags " << flags << ": a line starts with it: " << s;
                const bool ends = s.size() >= nb.size() && s.compare(s.size() - nb.size(), nb.size(), nb) == 0;
                const bool ends_before_hyphen = s.size() > nb.size() && s.back() == '-' &&
                                                s.compare(s.size() - 1 - nb.size(), nb.size(), nb) == 0;
                EXPECT_FALSE(ends || ends_before_hyphen) << width << " flags " << flags << ": " << s;
                if ((flags & 1) == 0) {
                    // Without hyphenation every tie holds: a line never ends in a one-letter word.
                    EXPECT_FALSE(s.size() >= 3 && (s.ends_with(" в ") || s.ends_with(" и") || s.ends_with(" с")))
                        << s;
                    EXPECT_NE(s.rfind("—", 0), 0u) << width << ": a line starts with the dash: " << s;
                }
            }
            if ((flags & 1) == 0) {
                EXPECT_NE(all.find("небрежность" + nb + "—"), std::string::npos) << width << ": the tie is kept";
            }
        }
    }
}

TEST_F(nbsp_test, measures_as_a_space_and_is_no_gap_that_justification_stretches) {
    ts_justify(1);
    const auto tied = lines_of(text_format("aa" + nb + "bb cc dd", 0, 80));
    const auto spaced = lines_of(text_format("aa bb cc dd", 0, 80));
    ASSERT_EQ(tied.size(), 2u);
    EXPECT_EQ(dump(tied[0].tokens), "\"\" \"aa" + nb + "bb\"")
        << "a word of its own, which loses the space after it";
    EXPECT_EQ(tied[0].elements, 1) << "one word: nothing to spread between";
    EXPECT_EQ(tied[0].line_width, 60);
    EXPECT_EQ(spaced[0].elements, 2);
    EXPECT_EQ(spaced[0].line_width, 60) << "as wide as the space";
}

TEST_F(nbsp_test, the_default_hyphenation_steps_back_from_a_split_next_to_it) {
    ts_wordwrapping(1);
    // At 60 px the rule would split "abc" + U+00A0 + "-"; it splits before the tie's neighbour instead.
    auto lines = lines_of(text_format("abc" + nb + "defghijk", 0, 60));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(shown(lines[0]), "ab-");
    EXPECT_EQ(shown(lines[1]), "c" + nb + "de-");
    // Without a tie the rule is as it always was.
    lines = lines_of(text_format("abcxdefghijk", 0, 60));
    EXPECT_EQ(shown(lines[0]), "abcx-");
}

}  // namespace
