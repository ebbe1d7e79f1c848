// The content as the engine lays it out, on the fake backend (font f: 10 + 2f px a character,
// 20 + 4f px a line).
#include "content/content.hpp"
#include "engine/layout.hpp"
#include "engine/markup.hpp"
#include "globals.hpp"
#include "platform/draw.hpp"
#include "platform/fake_backend.hpp"

#include <gtest/gtest.h>

using namespace tarot;

namespace {

// The global backend pointer and the content tables are set up afresh for each test, because
// text_format measures with the current backend and the strings are plain globals that outlive a
// test.
struct layout_fixture : ::testing::Test {
    platform::fake_backend gfx;
    void SetUp() override {
        platform::set_backend(&gfx);
        ts_init();
        // The gold is set before the three scripts run, since they write its number into the
        // colour tags; a later change would not reach strings already built.
        color_gold = 4238029;
        scr_card_text_ru();
        scr_menu_text_ru();
        scr_znachenie_kart();
    }
    // The backend is a member of this fixture and dies with it, so the global pointer is cleared
    // first and cannot dangle into the next test.
    void TearDown() override { platform::set_backend(nullptr); }
};

// Joins just the string tokens of a line and skips the other alternatives of the variant, so the
// result can be compared with plain words.
std::string line_text(const line_record& line) {
    std::string out;
    for (const auto& t : line.tokens)
        if (auto* s = std::get_if<std::string>(&t)) out += *s;
    return out;
}

}  // namespace

TEST_F(layout_fixture, a_card_text_is_four_left_aligned_headings_over_wrapped_bodies) {
    const char* headings[] = {"Основное", "Работа", "Сознание", "Личные отношения"};
    for (int k : {0, 13, 21}) {
        const formatted_text t = text_format(card[k], 0, 700);
        // Four headings, four bodies of one line and the terminator would make 9 lines; more than
        // 9 means that some body really wrapped.
        ASSERT_GT(t.line_count(), 9u);
        int heading = 0;
        double expected_top = 0;
        for (std::size_t i = 0; i + 1 < t.line_count(); ++i) {
            const line_record& line = t.line(i);
            // The heading's markup opens with alignment 0.5 but returns to 0 before its line
            // break, and the line ends up with 0.
            EXPECT_EQ(line.halign, 0) << "card " << k << " line " << i;
            EXPECT_DOUBLE_EQ(line.top, expected_top) << "card " << k << " line " << i;
            // The bound is tested first, so the array is not read past its end once four headings
            // are found. Headings must come in this order.
            const bool is_heading = heading < 4 && line_text(line) == headings[heading];
            if (is_heading) {
                EXPECT_EQ(line.line_height, 24) << "a heading is in font 1";
                ++heading;
            } else {
                EXPECT_EQ(line.line_height, 20) << "a body line is in font 0: " << line_text(line);
                EXPECT_LE(line.line_width, 700);
            }
            // A heading and the end of a body are closed by a 20 px break; wrapped lines follow at once.
            expected_top += line.line_height + (line.justify == 0 ? 20 : 0);
        }
        EXPECT_EQ(heading, 4) << "card " << k;
        EXPECT_TRUE(t.line(t.line_count() - 1).is_terminator());
    }
}

TEST_F(layout_fixture, a_card_name_is_one_centred_line_in_font_1) {
    const formatted_text t = text_format(card_name[11], 0, 700);
    ASSERT_EQ(t.line_count(), 2u);  // the line and the terminator
    EXPECT_EQ(t.line(0).halign, 0.5);
    EXPECT_EQ(t.line(0).line_height, 24);
    EXPECT_EQ(line_text(t.line(0)), "Справедливость (Правосудие)");
}

TEST_F(layout_fixture, the_picker_prompt_is_two_centred_lines_with_a_15_px_gap) {
    const formatted_text t = text_format(viberi_kartu + znach[3], 0, -1);
    ASSERT_EQ(t.line_count(), 3u);
    EXPECT_EQ(line_text(t.line(0)), "ВЫБЕРИТЕ КАРТУ:");
    EXPECT_EQ(line_text(t.line(1)), "будущее");
    for (int i : {0, 1}) {
        EXPECT_EQ(t.line(i).halign, 0.5);
        EXPECT_EQ(t.line(i).line_height, 36) << "font 4";
    }
    // The second line starts below the first line's 36 px (20 + 4 * 4) plus the 15 px carried by
    // the break that ends viberi_kartu, at 51.
    EXPECT_EQ(t.line(1).top, 36 + 15);
}

TEST_F(layout_fixture, the_hint_is_two_paragraphs_and_the_heading_is_left_aligned) {
    const formatted_text hint = text_format(nijniy_text, 4, 680);
    double gap_seen = 0;
    // Looks for the largest empty space between neighbouring lines, leaving out the terminator.
    // Lines that merely wrapped have no gap, so the 40 px break between the paragraphs is what
    // remains.
    for (std::size_t i = 1; i + 1 < hint.line_count(); ++i) {
        const line_record& above = hint.line(i - 1);
        gap_seen = std::max(gap_seen, hint.line(i).top - above.top - above.line_height);
    }
    EXPECT_EQ(gap_seen, 40);
    const formatted_text heading = text_format(tolkovanie_rasklada, 0, 700);
    EXPECT_EQ(heading.line(0).halign, 0);
    EXPECT_EQ(heading.line(0).line_height, 40) << "font 5";
}
