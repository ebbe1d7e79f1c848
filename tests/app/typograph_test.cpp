// The typograph: U+00A0 ties each dash to the word before it, short words to their neighbours and numbers
// to their units.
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
        {"знакомстве — на спокойное", "знакомстве~— на~спокойное"},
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

TEST(typograph, ties_short_words_particles_and_numbers_the_way_russian_is_set) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        // Prepositions, conjunctions and "не", "ни" go with the word after them.
        {"дважды за короткое время", "дважды за~короткое время"},
        {"На столе и не на полу", "На~столе и~не~на~полу"},  // capitals too, and a chain of them
        {"ни вперед, ни назад", "ни~вперед, ни~назад"},
        {"из дома от двери по улице до угла", "из~дома от~двери по~улице до~угла"},
        {"во сне, со мной, ко мне, об этом, но все", "во~сне, со~мной, ко~мне, об~этом, но~все"},
        {"из-за угла", "из-за~угла"},  // the second half of a hyphenated word is a word of its own
        // Longer words that only begin like one stay breakable, as do listed ones with nothing after.
        {"наш дом, неба край, зато нет", "наш дом, неба край, зато нет"},
        {"сказал не — и ушел", "сказал не~— и~ушел"},
        {"пришел на", "пришел на"},
        // Particles go with the word before them.
        {"тот же день", "тот~же день"},
        {"он же, она ли, было бы", "он~же, она~ли, было~бы"},
        {"И же", "И~же"},
        {"Же дом", "Же дом"},  // nothing before it to lean on
        {"уже все", "уже все"},
        // A number and its unit, a sign and its number.
        {"22 карты, 5 %, 30 °", "22~карты, 5~%, 30~°"},
        {"№ 7 и § 2", "№~7 и~§~2"},
        {"в 2026 году", "в~2026~году"},
        {"12 — это много", "12~— это много"},
        {"с 10 до 12", "с~10 до~12"},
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
