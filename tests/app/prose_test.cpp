// All the prose the app builds, read the way an editor reads it: how sections open, ё, the texts kept as
// written, and the two tables for the card of the day and reversed cards.
#include "content/card_bodies.hpp"
#include "content/content.hpp"
#include "engine/markup.hpp"
#include "engine/utf8.hpp"
#include "globals.hpp"
#include "platform/utf8.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace tarot;

namespace {

struct prose : ::testing::Test {
    void SetUp() override {
        color_gold = 4238029;
        scr_card_text_ru();
        scr_menu_text_ru();
        scr_znachenie_kart();
    }
};

// The text between the tags of a piece of markup, with U+00A0 read as a space: headings and bodies in turn.
std::vector<std::string> text_pieces(const std::string& markup) {
    std::vector<std::string> out;
    std::string cur;
    for (std::size_t i = 0; i < markup.size();) {
        if (markup.compare(i, 2, "<<") == 0) {
            const std::size_t close = markup.find(">>", i);
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
            i = close == std::string::npos ? markup.size() : close + 2;
        } else if (markup.compare(i, 2, "\u00A0") == 0) {
            cur += ' ';
            i += 2;
        } else {
            cur += markup[i++];
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

struct section_text {
    std::string where, body;
};

// Every section body of the descriptions, the about page and the card of the day, named for messages.
std::vector<section_text> all_sections() {
    std::vector<section_text> out;
    auto add = [&](const std::string& where, const std::string& markup, bool headed) {
        const std::vector<std::string> p = text_pieces(markup);
        for (std::size_t i = headed ? 1 : 0; i < p.size(); i += headed ? 2 : 1)
            out.push_back({where + (headed ? " / " + p[i - 1] : ""), p[i]});
    };
    for (int k = 0; k < 22; ++k) {
        const std::string n = "card " + std::to_string(k);
        add(n, card[k], true);
        add(n, perevernutaya_karta[k], true);
        add(n + " / of the day", tekst_dnya[k], false);
    }
    add("about", pro_taro, true);
    return out;
}

bool is_letter(char32_t c) { return (c >= U'А' && c <= U'я') || c == U'Ё' || c == U'ё'; }

// The first word of the text, lower-cased; what precedes the first letter is skipped.
std::string first_word_lowered(std::string_view s) {
    std::string out;
    std::size_t i = 0;
    while (i < s.size() && !is_letter(platform::utf8::decode_at(s, i).cp)) i = platform::utf8::next(s, i);
    for (; i < s.size(); i = platform::utf8::next(s, i)) {
        char32_t c = platform::utf8::decode_at(s, i).cp;
        if (!is_letter(c)) break;
        if (c >= U'А' && c <= U'Я') c += 0x20;
        if (c == U'Ё') c = U'ё';
        engine::utf8::append(out, c);
    }
    return out;
}

std::vector<std::string> split(std::string_view s, std::string_view by) {
    std::vector<std::string> out;
    for (std::size_t at = 0;;) {
        const std::size_t next = s.find(by, at);
        out.emplace_back(s.substr(at, next - at));
        if (next == std::string_view::npos) return out;
        at = next + by.size();
    }
}

// The sentences of a paragraph: it breaks after ".", "!" or "?" followed by a space.
std::vector<std::string> sentences(const std::string& body) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i + 1 < body.size(); ++i)
        if ((body[i] == '.' || body[i] == '!' || body[i] == '?') && body[i + 1] == ' ') {
            out.push_back(body.substr(start, i + 1 - start));
            start = i + 2;
        }
    out.push_back(body.substr(start));
    return out;
}

std::size_t word_count(const std::string& body) {
    std::size_t n = 0;
    for (const std::string& w : split(body, " ")) n += !first_word_lowered(w).empty();
    return n;
}

// Whether the phrase stands in the text as words of its own: no letter touches it on either side.
bool has_phrase(std::string_view text, std::string_view phrase) {
    for (std::size_t at = text.find(phrase); at != std::string_view::npos; at = text.find(phrase, at + 1)) {
        std::size_t before = at;
        while (before > 0 && (static_cast<unsigned char>(text[before - 1]) & 0xC0) == 0x80) --before;
        const bool letter_before = before > 0 && is_letter(platform::utf8::decode_at(text, before - 1).cp);
        const std::size_t end = at + phrase.size();
        const bool letter_after = end < text.size() && is_letter(platform::utf8::decode_at(text, end).cp);
        if (!letter_before && !letter_after) return true;
    }
    return false;
}

}  // namespace

TEST_F(prose, the_sections_are_all_there_and_each_opens_its_own_way) {
    const std::vector<section_text> sections = all_sections();
    ASSERT_EQ(sections.size(), 22u * 6 + 2);
    std::map<std::string, std::vector<std::string>> by_first_word;
    for (const auto& s : sections) {
        const std::string w = first_word_lowered(s.body);
        ASSERT_FALSE(w.empty()) << s.where << " opens with no word: " << s.body;
        by_first_word[w].push_back(s.where);
    }
    for (const auto& [word, where] : by_first_word) {
        std::string list;
        for (const auto& w : where) list += "\n  " + w;
        EXPECT_LE(where.size(), 3u) << "«" << word << "» opens " << where.size() << " sections:" << list;
    }
}

// Stock phrases read as machine-made when every card repeats them: no sentence may open with the same two
// words as more than three others, across all the sections.
TEST_F(prose, no_sentence_opening_is_a_stock_phrase) {
    std::map<std::string, int> openings;
    for (const auto& section : all_sections())
        for (const std::string& sentence : sentences(section.body)) {
            const std::vector<std::string> words = split(sentence, " ");
            if (words.size() < 2) continue;
            ++openings[first_word_lowered(words[0]) + " " + first_word_lowered(words[1])];
        }
    for (const auto& [two_words, count] : openings) EXPECT_LE(count, 4) << "«" << two_words << "»";
}

TEST_F(prose, yo_is_written_where_its_absence_changes_the_reading) {
    auto joined = [](const std::string& markup) {
        std::string s;
        for (const auto& p : text_pieces(markup)) s += p + "\n";
        return s;
    };
    const std::string luna = joined(card[18]);
    for (const char* phrase : {"Всё вокруг освещено", "с рассветом всё встанет на свои места"})
        EXPECT_NE(luna.find(phrase), std::string::npos) << phrase;
    // "всё" the pronoun, never "все" the plural, wherever our own prose means "everything".
    for (const auto& section : all_sections())
        for (const char* missing :
             {"все же", "Все же", "все равно", "все это", "Все это", "все вокруг", "Все вокруг", "все сложится",
              "все встанет", "все, что", "Все, что", "во всем"})
            EXPECT_FALSE(has_phrase(section.body, missing)) << section.where << ": «" << missing << "»";
}

TEST_F(prose, texts_quoted_as_they_stand_keep_their_spelling) {
    EXPECT_TRUE(card_name[6].ends_with("Влюбленные"));
    EXPECT_TRUE(card[6].find("Влюбленные — карта любви") != std::string::npos ||
                card[6].find("Влюбленные\u00A0— карта любви") != std::string::npos);
    EXPECT_TRUE(znach[18].ends_with("партнер в отношениях"));
    EXPECT_TRUE(menu_text[12].ends_with("ПИРАМИДА ВЛЮБЛЕННЫХ"));
}

TEST_F(prose, the_reversed_sections_and_the_texts_of_the_day_are_one_per_card_and_their_own) {
    ASSERT_EQ(perevernutaya_karta.size(), 22u);
    ASSERT_EQ(tekst_dnya.size(), 22u);
    std::set<std::string> reversed_bodies, day_texts;
    for (int k = 0; k < 22; ++k) {
        EXPECT_TRUE(perevernutaya_karta[k].starts_with(
            "<<tag#4|1|>><<tag#1|0.5|>>Перевёрнутая карта<<tag#4|0|>><<tag#1|0|>><<line#20|>>"))
            << k;
        const std::vector<std::string> reversed = text_pieces(perevernutaya_karta[k]);
        ASSERT_EQ(reversed.size(), 2u) << k;
        EXPECT_GE(word_count(reversed[1]), 80u) << k;
        EXPECT_LE(word_count(reversed[1]), 150u) << k;
        reversed_bodies.insert(reversed[1]);

        EXPECT_EQ(tekst_dnya[k].find("<<"), std::string::npos) << "plain prose: " << k;
        EXPECT_GE(sentences(tekst_dnya[k]).size(), 2u) << k;
        EXPECT_LE(sentences(tekst_dnya[k]).size(), 5u) << k;
        day_texts.insert(tekst_dnya[k]);
    }
    EXPECT_EQ(reversed_bodies.size(), 22u);
    EXPECT_EQ(day_texts.size(), 22u);
}
