// Hyphenation at dictionary breaks (hyphen-en-us, hyphen-ru), on the fake metrics: 10 px a character,
// the hyphen too.
#include "engine/hyphenation.hpp"
#include "fixture.hpp"

#include <stdexcept>

using namespace engine_test;

namespace {

struct dictionary_test : engine_fixture {
    dictionary_test() {
        engine::load_hyphenation_dictionary(engine::script::latin, TAROT_HYPHEN_DIR_FOR_TESTS "/hyph_en_US.dic");
        engine::load_hyphenation_dictionary(engine::script::cyrillic,
                                            TAROT_HYPHEN_DIR_FOR_TESTS "/hyph_ru_RU.dic");
        ts_wordwrapping(1);
    }
    ~dictionary_test() override { engine::unload_hyphenation_dictionaries(); }

    std::vector<std::string> lines(const std::string& text, double width) {
        const formatted_text t = text_format(text, 0, width);
        std::vector<std::string> out;
        for (std::size_t i = 0; i + 1 < t.line_count(); ++i) out.push_back(shown(t.line(i)));
        return out;
    }
};

TEST_F(dictionary_test, knows_the_breaks_of_words_in_both_languages) {
    using breaks = std::optional<std::vector<std::size_t>>;
    const struct {
        std::string word;
        breaks expected;
    } cases[] = {
        {"encyclopedia", breaks{{2, 4, 7, 9}}},  // en-cy-clo-pe-dia
        {"cherries,", breaks{{4}}},              // punctuation kept apart
        {"Cherries", breaks{{4}}},               // capitals looked up in lower case
        {"небрежность", breaks{{2, 6}}},         // не-бреж-ность
        {"последствия ", breaks{{2, 6}}},        // по-след-ствия
        {"умеренность", breaks{{3, 6}}},         // уме-рен-ность
        {"и\u00A0небрежность", breaks{{4, 8}}},  // each run of letters on its own, counted in the whole word
        {"strengths", breaks{std::vector<std::size_t>{}}},  // served, and no break in it
        {"взгляд", breaks{std::vector<std::size_t>{}}},
        {"ab", breaks{std::vector<std::size_t>{}}},
        {"Prunusпрунус", std::nullopt},  // two scripts in one run: neither language
        {"1234567", std::nullopt},       // no letters
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::dictionary_breaks(c.word), c.expected) << c.word;
    engine::unload_hyphenation_dictionaries();
    EXPECT_EQ(engine::dictionary_breaks("encyclopedia"), std::nullopt);
}

TEST_F(dictionary_test, known_words_split_only_at_their_breaks_at_every_width) {
    ts_hyphenation_dictionary(1);
    const struct {
        std::string text;
        double width;
        std::vector<std::string> lines;
    } cases[] = {
        // "xx " takes 30 px; the piece and its hyphen must end before the width.
        {"xx encyclopedia", 110, {"xx ency-", "clopedia"}},
        {"xx encyclopedia", 130, {"xx encyclo-", "pedia"}},
        {"xx encyclopedia", 150, {"xx encyclope-", "dia"}},
        // "en-" would end at 60: no break fits after "xx ", so the word moves on and is split there.
        {"xx encyclopedia", 60, {"xx ", "ency-", "clo-", "pedia"}},
        {"xx cherries", 80, {"xx ", "cher-", "ries"}},
        {"xx cherries", 90, {"xx cher-", "ries"}},
        {"xxxxxxxx небрежность", 150, {"xxxxxxxx не-", "брежность"}},
        {"xxxx небрежность", 150, {"xxxx небреж-", "ность"}},
        {"xxxx последствия", 90, {"xxxx по-", "след-", "ствия"}},
        {"умеренность", 80, {"умерен-", "ность"}},
        {"умеренность", 60, {"уме-", "рен-", "ность"}},
    };
    for (const auto& c : cases) EXPECT_EQ(lines(c.text, c.width), c.lines) << c.text << " at " << c.width;
}

TEST_F(dictionary_test, a_word_without_breaks_moves_whole_and_unknown_words_take_the_default_rule) {
    ts_hyphenation_dictionary(1);
    // Served, with no break: no "stre-ngths" at the end of a line.
    EXPECT_EQ(lines("xx strengths", 100), (std::vector<std::string>{"xx ", "strengths"}));
    EXPECT_EQ(lines("xx взгляд", 80), (std::vector<std::string>{"xx ", "взгляд"}));
    // Words no dictionary serves split as they always did.
    engine::unload_hyphenation_dictionaries();
    engine::load_hyphenation_dictionary(engine::script::latin, TAROT_HYPHEN_DIR_FOR_TESTS "/hyph_en_US.dic");
    for (const std::string text : {"xx небрежность", "xx Prunusпрунус", "xx 1234567890"}) {
        for (double width : {60.0, 90.0, 110.0}) {
            ts_hyphenation_dictionary(0);
            const auto by_rule = lines(text, width);
            ts_hyphenation_dictionary(1);
            EXPECT_EQ(lines(text, width), by_rule) << text << " at " << width;
        }
    }
    EXPECT_EQ(lines("xx небрежность", 90), (std::vector<std::string>{"xx небр-", "ежность"}));
}

TEST_F(dictionary_test, a_piece_wider_than_a_whole_line_falls_back_to_the_rule) {
    ts_hyphenation_dictionary(1);
    // "clo" is the narrowest piece after "ency": at 40 px no break fits on an empty line.
    const auto got = lines("encyclopedia", 40);
    ASSERT_FALSE(got.empty());
    for (const std::string& l : got) EXPECT_LE(l.size(), 4u) << l;
}

TEST_F(dictionary_test, is_off_by_default_and_ts_init_turns_it_off) {
    EXPECT_EQ(lines("xx encyclopedia", 110), (std::vector<std::string>{"xx encycl-", "opedia"}));
    ts_hyphenation_dictionary(1);
    ts_init();
    ts_wordwrapping(1);
    EXPECT_EQ(lines("xx encyclopedia", 110), (std::vector<std::string>{"xx encycl-", "opedia"}));
}

TEST_F(dictionary_test, without_dictionaries_every_word_takes_the_default_rule) {
    engine::unload_hyphenation_dictionaries();
    ts_hyphenation_dictionary(1);
    EXPECT_EQ(lines("xx encyclopedia", 110), (std::vector<std::string>{"xx encycl-", "opedia"}));
}

TEST_F(dictionary_test, a_missing_or_unreadable_file_is_named) {
    for (const char* path : {"/nonexistent/hyph_xx.dic", "/dev/null"}) {
        try {
            engine::load_hyphenation_dictionary(engine::script::latin, path);
            ADD_FAILURE() << path << " loaded";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
}

}  // namespace
