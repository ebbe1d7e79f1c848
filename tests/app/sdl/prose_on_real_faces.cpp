// The built prose on the app's real faces: every character has a glyph in every font, and no line that
// the engine wraps ends in a short word that belongs with the next one.
#include "app_backend.hpp"
#include "content/content.hpp"
#include "engine/layout.hpp"
#include "engine/markup.hpp"
#include "globals.hpp"
#include "platform/assets.hpp"
#include "platform/draw.hpp"
#include "platform/utf8.hpp"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace tarot;

namespace {

// The tests read the global text tables, so SetUp installs the backend first, then prepares the
// markup colour, then calls the three scr_ functions before any test body runs.
struct prose_on_real_faces : ::testing::Test {
    void SetUp() override {
        gfx = app_sdl_test::app_backend();
        platform::set_backend(gfx.get());
        ts_init();
        color_gold = 4238029;
        scr_card_text_ru();
        scr_menu_text_ru();
        scr_znachenie_kart();
    }
    void TearDown() override {
        // The global pointer is cleared before gfx frees the object it points at, so no drawing or
        // layout call can reach a destroyed backend.
        platform::set_backend(nullptr);
        gfx.reset();
    }
    std::unique_ptr<platform::sdl::sdl_backend> gfx;
};

// Copies the tables and the four single texts into one list. A text left out here is not covered
// by the glyph test, so a new table has to be added as well.
std::vector<std::string> every_text() {
    std::vector<std::string> all = card;
    for (const auto* table : {&card_name, &perevernutaya_karta, &tekst_dnya, &menu_text, &znach})
        all.insert(all.end(), table->begin(), table->end());
    all.insert(all.end(), {pro_taro, viberi_kartu, nijniy_text, tolkovanie_rasklada});
    return all;
}

// The characters of the texts, tags left out.
std::set<char32_t> characters_of(const std::vector<std::string>& texts) {
    std::set<char32_t> out;
    for (const std::string& t : texts)
        for (std::size_t i = 0; i < t.size();) {
            // In "<<x>>я" the tag opens at 0 and closes at 3, so i jumps to 5 and я is the next
            // character taken. An unclosed tag swallows the rest of the text.
            if (t.compare(i, 2, "<<") == 0) {
                const std::size_t close = t.find(">>", i);
                i = close == std::string::npos ? t.size() : close + 2;
                continue;
            }
            // Both calls work from the same byte offset, so i moves by whole UTF-8 characters and
            // never lands inside one.
            out.insert(platform::utf8::decode_at(t, i).cp);
            i = platform::utf8::next(t, i);
        }
    return out;
}

// Tokens of a type other than string are passed over, so the result holds only the words and
// spaces of the line.
std::string line_text(const line_record& line) {
    std::string out;
    for (const auto& t : line.tokens)
        if (auto* s = std::get_if<std::string>(&t)) out += *s;
    return out;
}

// The last word of a line, after its last space of either kind; empty for the piece of a hyphenated word.
std::string last_word(std::string s) {
    // The no-break space takes two bytes in UTF-8, which is why the trimming loop removes either
    // one byte or two.
    auto ends_with_space = [&] { return s.ends_with(" ") || s.ends_with("\u00A0"); };
    while (ends_with_space()) s.resize(s.size() - (s.ends_with(" ") ? 1 : 2));
    if (s.ends_with("-")) return "";
    const std::size_t space = s.rfind(' '), nbsp = s.rfind("\u00A0");
    // The later of the two spaces wins. In "и в дом" with a no-break space after в, the plain
    // space gives 3 and the other gives 7, so "дом" is returned. Without either, the whole string
    // is the word.
    std::size_t start = 0;
    if (space != std::string::npos) start = space + 1;
    if (nbsp != std::string::npos && nbsp + 2 > start) start = nbsp + 2;
    return s.substr(start);
}

// The no-break space is searched for as a string, because find_first_of compares single bytes and
// its second byte also occurs in letters such as Р. A missing separator gives npos, the largest
// value, so min picks the one that exists.
std::string first_word(const std::string& s) {
    const std::size_t end = s.find_first_of(" ,.:;!?");
    return s.substr(0, std::min(s.find("\u00A0"), end));
}

}  // namespace

TEST_F(prose_on_real_faces, every_font_has_a_glyph_for_every_character_of_the_prose) {
    std::set<char32_t> used = characters_of(every_text());
    // Shows that the texts were really loaded; with empty tables the glyph loop would pass without
    // checking anything.
    ASSERT_TRUE(used.count(U'ё')) << "the prose writes ё";
    used.insert(U'Ё');  // for the sentence that will one day open with it
    const std::string share = TAROT_SHARE_DIR;
    const platform::asset_table assets =
        platform::read_manifest(share + "/assets/manifest.txt", share + "/assets", share + "/fonts");
    // SDL_ttf counts its initialisations, so the TTF_Quit below undoes only this one.
    ASSERT_EQ(TTF_Init(), 0);
    bool lining_face_seen = false;
    for (const auto& [id, font] : assets.fonts) {
        lining_face_seen |= font.file.ends_with("Lining.otf");
        TTF_Font* face = TTF_OpenFont(font.file.c_str(), font.pixel_size);
        ASSERT_NE(face, nullptr) << font.file;
        for (char32_t c : used)
            EXPECT_TRUE(TTF_GlyphIsProvided32(face, static_cast<Uint32>(c)))
                << "font " << id << " (" << font.file << ") has no U+" << std::hex << static_cast<unsigned>(c);
        TTF_CloseFont(face);
    }
    TTF_Quit();
    EXPECT_TRUE(lining_face_seen);
}

// The viewer and the about page lay their texts out 700 wide; the narrower widths stand for the card of the
// day and any phone-sized column a later screen gives them.
TEST_F(prose_on_real_faces, no_line_ends_in_a_short_word_nor_starts_with_a_dash_or_a_particle) {
    // Words are compared exactly, so capitalised forms need entries of their own.
    const std::set<std::string> tied_forward = {"в",  "и",  "с",  "к",  "а",  "о",  "у",  "я",  "во", "до", "за",
                                                "из", "ко", "на", "не", "ни", "но", "об", "от", "по", "со", "В",
                                                "И",  "С",  "К",  "А",  "О",  "У",  "Я",  "Во", "До", "За", "Из",
                                                "Ко", "На", "Не", "Ни", "Но", "Об", "От", "По", "Со"};
    const std::set<std::string> tied_back = {"же", "ли", "бы"};
    const std::string gold = ts_colour(color_gold);
    struct laid_out {
        std::string what, markup;
        int font;
    };
    std::vector<laid_out> texts = {{"about", gold + pro_taro, 1}};
    for (int k = 0; k < 22; ++k) {
        const std::string n = "card " + std::to_string(k);
        texts.push_back({n, gold + card[k], 1});
        texts.push_back({n + " reversed", gold + perevernutaya_karta[k] + ts_line(20) + card[k], 1});
        texts.push_back({n + " of the day", gold + tekst_dnya[k], 0});
    }
    int lines_seen = 0;
    for (const double width : {700.0, 640.0, 560.0, 480.0, 400.0})
        for (const laid_out& t : texts) {
            const formatted_text f = text_format(t.markup, t.font, width);
            // The last line is left out because no wrap ends it. Adding to i, not subtracting from
            // the count, also keeps an empty layout from wrapping around zero.
            for (std::size_t i = 0; i + 1 < f.line_count(); ++i, ++lines_seen) {
                const std::string line = line_text(f.line(i));
                const std::string last = last_word(line);
                EXPECT_FALSE(tied_forward.count(last)) << t.what << " at " << width << ": «" << line << "»";
                EXPECT_FALSE(line.starts_with("—")) << t.what << " at " << width << ": «" << line << "»";
                EXPECT_FALSE(tied_back.count(first_word(line)))
                    << t.what << " at " << width << ": «" << line << "»";
            }
        }
    // Five widths times 67 texts make 335 layouts, so this asks for about 30 wrapped lines each
    // and fails if the texts come out empty or unwrapped.
    EXPECT_GT(lines_seen, 10000);
}
