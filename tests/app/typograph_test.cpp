// The typograph: U+00A0 ties each dash to the word before it and each one-letter word to the word after.
#include "content/typograph.hpp"
#include "content/content.hpp"
#include "engine/markup.hpp"

#include <gtest/gtest.h>

using tarot::typograph;

namespace {

// "~" stands for U+00A0 in the expected texts.
std::string tied(std::string s) {
    for (std::size_t at; (at = s.find('~')) != std::string::npos;) s.replace(at, 1, "\u00A0");
    return s;
}

TEST(typograph, ties_dashes_and_one_letter_words_and_leaves_the_rest) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"небрежность — последствия", "небрежность~— последствия"},
        {"знакомстве — на спокойное", "знакомстве~— на спокойное"},
        {"работа – отдых", "работа~– отдых"},    // the en dash too
        {"в доме и в саду", "в~доме и~в~саду"},  // a chain of them
        {"В начале", "В~начале"},                // capitals, at the text's start
        {"думайте о ситуации", "думайте о~ситуации"},
        {"(и он", "(и~он"},      // after an opening bracket
        {"«а вот", "«а~вот"},    // after a quotation mark
        {"это я", "это я"},      // at the end, nothing to tie to
        {"и — так", "и~— так"},  // the dash wins: the space after it stays breakable
        {"a cat and I", "a~cat and I"},
        {"т. е. так", "т. е. так"},  // an abbreviation is not a word of one letter
        {"ток в сеть", "ток в~сеть"},
        {"1 и 2", "1 и~2"},
        {"ab c", "ab c"},  // one letter at the end of the text
        {"слово\u00A0и дом", "слово~и~дом"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(typograph(c.in), tied(c.out)) << c.in;
}

TEST(typograph, passes_tags_and_line_breaks_through_untouched) {
    const struct {
        std::string in, out;
    } cases[] = {
        // A tag joins nothing: the letter before it is no word of its own, nor is what follows a word.
        {ts_font(1) + "и дом", ts_font(1) + tied("и~дом")},
        {"и" + ts_line(20) + " дом", "и" + ts_line(20) + " дом"},
        {"в " + ts_colour(255) + "доме", "в " + ts_colour(255) + "доме"},
        {ts_link("a b — c") + "x", ts_link("a b — c") + "x"},  // inside a tag nothing changes
        {"слово" + ts_line(20) + "— нет", "слово" + ts_line(20) + "— нет"},
        {"<<tag#4|1|", "<<tag#4|1|"},  // cut short: left as it is
    };
    for (const auto& c : cases) EXPECT_EQ(typograph(c.in), c.out) << c.in;
}

TEST(typograph, the_built_prose_has_no_dash_after_a_breakable_space_nor_a_one_letter_word_before_one) {
    ts_init();
    tarot::scr_card_text_ru();
    tarot::scr_menu_text_ru();
    std::vector<std::string> texts = tarot::card;
    texts.push_back(tarot::pro_taro);
    texts.push_back(tarot::nijniy_text);
    for (const std::string& t : texts) {
        EXPECT_EQ(t.find(" —"), std::string::npos) << t.substr(0, 80);
        for (const char* word : {" в ", " и ", " с ", " к ", " а ", " о ", " у ", " я ", " В ", " И "})
            EXPECT_EQ(t.find(word), std::string::npos) << word << " in " << t.substr(0, 80);
    }
}

}  // namespace
