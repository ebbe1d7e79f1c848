// The spread screen's art with the real sprites and faces: slots, laid cards and the ornament never touch,
// and the interpretation heading leaves the first list line as much room as the lines leave each other.
#include "app_backend.hpp"
#include "content/content.hpp"
#include "content/spreads.hpp"
#include "engine/layout.hpp"
#include "engine/markup.hpp"
#include "globals.hpp"
#include "platform/assets.hpp"
#include "platform/draw.hpp"
#include "platform/sdl_backend.hpp"
#include "sprites.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace tarot;

namespace {

struct box {
    int x1 = 720, y1 = 1280, x2 = -1, y2 = -1;  // inclusive; empty while x2 < x1
    bool empty() const { return x2 < x1; }
};

class spread_art : public ::testing::Test {
protected:
    void SetUp() override {
        gfx = app_sdl_test::app_backend();
        platform::set_backend(gfx.get());
    }
    void TearDown() override {
        platform::set_backend(nullptr);
        gfx.reset();
    }

    // What one drawing covers on a black canvas.
    box ink(const std::function<void()>& draw) {
        gfx->begin_frame();
        platform::draw_set_colour(0);
        platform::draw_set_alpha(1);
        platform::draw_rectangle(0, 0, 720, 1280);
        draw();
        gfx->end_frame();
        box b;
        for (int y = 0; y < 1280; ++y)
            for (int x = 0; x < 720; ++x) {
                const unsigned p = gfx->pixel(x, y);
                if ((p & 255) < 12 && ((p >> 8) & 255) < 12 && ((p >> 16) & 255) < 12) continue;
                b.x1 = std::min(b.x1, x), b.y1 = std::min(b.y1, y), b.x2 = std::max(b.x2, x),
                b.y2 = std::max(b.y2, y);
            }
        return b;
    }
    std::unique_ptr<platform::sdl::sdl_backend> gfx;
};

// The pixels between two boxes along the axis that separates them; negative when they overlap.
int gap(const box& a, const box& b) {
    const int dx = std::max(b.x1 - a.x2, a.x1 - b.x2) - 1;
    const int dy = std::max(b.y1 - a.y2, a.y1 - b.y2) - 1;
    return std::max(dx, dy);
}

TEST_F(spread_art, slots_cards_and_the_ornament_keep_apart_in_every_spread) {
    const box ornament = ink([] { platform::draw_sprite_ext(spr_venzel, 0, 360, 800, -1, 1); });
    ASSERT_FALSE(ornament.empty());
    for (const spread& s : spreads()) {
        for (bool laid : {false, true}) {
            std::vector<box> boxes;
            for (const spread_position& p : s.positions) {
                boxes.push_back(ink([&] {
                    platform::draw_sprite_ext(spr_empty_slot, 0, p.x, p.y, s.slot_scale, s.slot_scale);
                    if (laid) platform::draw_sprite_ext(spr_carts, 13, p.x, p.y, s.face_scale, s.face_scale);
                }));
            }
            for (std::size_t i = 0; i < boxes.size(); ++i) {
                EXPECT_GE(gap(boxes[i], ornament), 3) << s.id << " position " << i + 1 << (laid ? " laid" : "");
                for (std::size_t j = i + 1; j < boxes.size(); ++j)
                    EXPECT_GE(gap(boxes[i], boxes[j]), 6)
                        << s.id << " positions " << i + 1 << " and " << j + 1 << (laid ? " laid" : "");
            }
        }
    }
}

TEST_F(spread_art, the_heading_leaves_the_first_line_the_gap_between_lines) {
    ts_init();
    color_gold = platform::make_colour_rgb(gold_r, gold_g, gold_b);
    scr_znachenie_kart();
    formatted_text heading = text_format(tolkovanie_rasklada, f_label, 660);
    formatted_text line = text_format(ts_colour(color_gold) + "1) " + znach[0], f_label, 660);
    const double between = 50 - line.height;  // lines stand 50 apart
    EXPECT_GE(900 - (850 + heading.height), between);
    EXPECT_GT(between, 0);
}

}  // namespace
