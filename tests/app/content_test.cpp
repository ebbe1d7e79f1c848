// The content tables: sizes, leading tags, the gold, the bodies' lengths and characters.
#include "content/content.hpp"
#include "content/card_bodies.hpp"
#include "engine/markup.hpp"
#include "globals.hpp"
#include "platform/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace tarot;

namespace {

// Builds the tables with no backend set: these tests read the raw markup and never lay it out. The
// gold comes first because the scripts copy its number into the tags.
struct content_fixture : ::testing::Test {
    void SetUp() override {
        color_gold = 4238029;
        scr_card_text_ru();
        scr_menu_text_ru();
        scr_znachenie_kart();
    }
};

// Searching backwards from position 0 can match at the start alone, so the rest of a long text is
// not scanned.
bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Counts characters, not bytes: a Cyrillic letter takes two bytes in UTF-8, so strlen would give
// nearly double the limits used below.
std::size_t chars(const char* s) { return platform::utf8::length(s); }

}  // namespace

TEST_F(content_fixture, tables_have_their_sizes) {
    EXPECT_EQ(card_name.size(), 22u);
    EXPECT_EQ(card.size(), 22u);
    EXPECT_EQ(menu_text.size(), 13u);
    EXPECT_EQ(znach.size(), 27u);
}

TEST_F(content_fixture, every_entry_begins_with_its_tags) {
    const std::string gold = "<<tag#3|4238029|>>";
    const std::string outline = "<<tag#5|1|0|1|>>";
    for (int k = 0; k < 22; ++k) {
        EXPECT_TRUE(starts_with(card_name[k], "<<tag#4|1|>><<tag#1|0.5|>>" + gold)) << k;
        // After the first heading the font and the alignment go back to 0 before the break, which
        // keeps the body from inheriting the heading's style.
        EXPECT_TRUE(starts_with(card[k], "<<tag#4|1|>><<tag#1|0.5|>>Основное<<tag#4|0|>><<tag#1|0|>><<line#20|>>"))
            << k;
    }
    for (const auto& m : menu_text) EXPECT_TRUE(starts_with(m, outline + gold)) << m;
    for (const auto& z : znach) EXPECT_TRUE(starts_with(z, outline + gold)) << z;
    EXPECT_EQ(viberi_kartu, outline + gold + "<<tag#4|4|>><<tag#1|0.5|>>ВЫБЕРИТЕ КАРТУ:<<line#15|>>");
    // Here the font tag stands before the outline and the gold, unlike in viberi_kartu, where it
    // follows them; the comparison is exact, so the order counts.
    EXPECT_EQ(tolkovanie_rasklada, "<<tag#4|5|>>" + outline + gold + "Толкование расклада:");
    EXPECT_EQ(nijniy_text,
              outline + gold +
                  "Нажмите на\u00A0пустую позицию. Выберите карту из\u00A0появившегося списка.<<line#40|>>"
                  "Выбирая карты, думайте о\u00A0ситуации и\u00A0человеке, на\u00A0которого гадаете!");
    EXPECT_TRUE(starts_with(pro_taro, "<<tag#4|1|>><<tag#1|0.5|>>Справка<<tag#4|0|>><<tag#1|0|>><<line#30|>>"));
    // The warning's heading is searched for anywhere, as its position depends on the length of the
    // introduction before it.
    EXPECT_NE(
        pro_taro.find("<<line#30|>><<tag#4|1|>><<tag#1|0.5|>>*** Важно! ***<<tag#4|0|>><<tag#1|0|>><<line#30|>>"),
        std::string::npos);
}

TEST_F(content_fixture, the_colour_tags_carry_the_gold) {
    EXPECT_EQ(color_gold, 4238029);
    // Visits each colour tag in turn and compares 18 characters, the full length of the gold tag,
    // so a longer number or a missing end is caught too. A text with no colour tag passes, which
    // is why the leading tags have their own test.
    auto every_colour_is_gold = [](const std::string& markup) {
        for (std::size_t at = markup.find("<<tag#3|"); at != std::string::npos;
             at = markup.find("<<tag#3|", at + 1))
            if (markup.compare(at, 18, "<<tag#3|4238029|>>") != 0) return false;
        return true;
    };
    for (const auto* table : {&card_name, &menu_text, &znach})
        for (const auto& entry : *table) EXPECT_TRUE(every_colour_is_gold(entry)) << entry;
    EXPECT_TRUE(every_colour_is_gold(viberi_kartu + nijniy_text + tolkovanie_rasklada));
}

TEST_F(content_fixture, card_names_and_meanings_read_as_written) {
    EXPECT_EQ(card_name[0], "<<tag#4|1|>><<tag#1|0.5|>><<tag#3|4238029|>>Шут (Дурак)");
    EXPECT_TRUE(card_name[11].ends_with("Справедливость (Правосудие)"));
    EXPECT_TRUE(card_name[20].ends_with("Страшный Суд"));
    EXPECT_TRUE(menu_text[7].ends_with("ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ"));
    EXPECT_TRUE(znach[26].ends_with("значение ситуации"));
    // Two positions share one meaning, so their entries must be equal to the last tag.
    EXPECT_EQ(znach[8], znach[20]);
    EXPECT_TRUE(znach[8].ends_with("текущая ситуация"));
}

TEST(card_bodies, every_body_lies_within_its_range) {
    struct range {
        std::size_t low, high;
    };
    // Bounds are inclusive and in characters. The range for the whole is tighter than the parts
    // allow: their lows add up to 689 and their highs to 2902, so a card can pass all four parts
    // and still be too short or too long together.
    const range osnovnoe{292, 799}, rabota{199, 697}, soznanie{90, 693}, otnosheniya{108, 713}, whole{1077, 2314};
    for (int k = 0; k < 22; ++k) {
        const content::card_body& b = content::card_body_of(k);
        const std::pair<const char*, range> parts[] = {
            {b.osnovnoe, osnovnoe}, {b.rabota, rabota}, {b.soznanie, soznanie}, {b.otnosheniya, otnosheniya}};
        std::size_t total = 0;
        for (const auto& [text, r] : parts) {
            const std::size_t n = chars(text);
            EXPECT_GE(n, r.low) << "card " << k << ": " << text;
            EXPECT_LE(n, r.high) << "card " << k << ": " << text;
            total += n;
        }
        EXPECT_GE(total, whole.low) << "card " << k;
        EXPECT_LE(total, whole.high) << "card " << k;
    }
    // The lengths are unsigned and are cast because EXPECT_NEAR works on doubles. The introduction
    // may have 406 to 456 characters and the warning 226 to 266.
    EXPECT_NEAR(static_cast<double>(chars(content::about_body_intro)), 431, 25);
    EXPECT_NEAR(static_cast<double>(chars(content::about_body_warning)), 246, 20);
}

// Cyrillic with Ё, the digits and a few marks (the question mark among them), which every font covers
// (app_sdl_tests reads the faces themselves); the engine reserves "<<", "|" and "#".
TEST(card_bodies, use_only_the_characters_the_fonts_cover) {
    // The letters from А to я are one unbroken run in Unicode, but Ё and ё lie outside it and need
    // their own test. The plain space is in the list of marks; a non-breaking space is not, so one
    // in a body fails.
    auto allowed = [](char32_t c) {
        if ((c >= U'А' && c <= U'я') || c == U'Ё' || c == U'ё') return true;
        if (c >= U'0' && c <= U'9') return true;
        return std::u32string_view(U" !?()*,-.:;«»—").find(c) != std::u32string_view::npos;
    };
    std::vector<const char*> texts = {content::about_body_intro, content::about_body_warning};
    for (int k = 0; k < 22; ++k) {
        const content::card_body& b = content::card_body_of(k);
        // Adds perevernutaya and na_den as well, which the length test does not measure.
        texts.insert(texts.end(), {b.osnovnoe, b.rabota, b.soznanie, b.otnosheniya, b.perevernutaya, b.na_den});
    }
    for (const char* t : texts) {
        const std::string_view s(t);
        // The step is made inside the loop, since a character may take several bytes. The starting
        // byte is kept in a separate variable because the index has already moved on when the
        // failure message is written.
        for (std::size_t i = 0; i < s.size();) {
            const std::size_t at = i;
            const char32_t c = platform::utf8::decode_at(s, i).cp;
            i = platform::utf8::next(s, i);
            EXPECT_TRUE(allowed(c)) << "U+" << std::hex << static_cast<unsigned>(c) << " at byte " << std::dec
                                    << at << " of: " << t;
        }
    }
}
