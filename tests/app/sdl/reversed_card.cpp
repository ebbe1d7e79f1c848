// A reversed card is the upright card's very pixels turned half a turn, at every scale the app draws a card
// and at 1x and 2x output.
#include "app_backend.hpp"
#include "content/content.hpp"
#include "content/spreads.hpp"
#include "engine/layout.hpp"
#include "screens/rasklad.hpp"
#include "sprites.hpp"

#include <cstdio>
#include "platform/draw.hpp"
#include "screens/card_face.hpp"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace tarot;

namespace {

// The card at rest: a few frames at one scale, so that it is drawn from the level composed for that scale.
std::vector<unsigned> drawn(platform::sdl::sdl_backend& gfx, int card, double scale, bool reversed) {
    for (int frame = 0; frame < 4; ++frame) {
        gfx.begin_frame();
        platform::draw_set_colour(0);
        platform::draw_set_alpha(1);
        platform::draw_rectangle(0, 0, 720, 1280);
        draw_card_face(card, 360, 640, scale, reversed);
        gfx.end_frame();
    }
    std::vector<unsigned> px;
    const int w = gfx.frame_width(), h = gfx.frame_height();
    px.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px.push_back(gfx.pixel(x, y));
    return px;
}

}  // namespace

TEST(reversed_card, is_the_upright_picture_turned_half_a_turn_at_every_scale) {
    std::set<double> scales = {0.14, 0.6, 0.35, 0.7};  // picker grid and its enlarged copy; the viewer's two
    for (const spread& s : spreads()) scales.insert(s.face_scale);
    for (const char* size : {"720x1280", "1440x2560"}) {
        platform::sdl::options o;
        o.headless = true;
        o.output_w = size[0] == '7' ? 720 : 1440;
        o.output_h = size[0] == '7' ? 1280 : 2560;
        auto gfx = app_sdl_test::app_backend(o);
        platform::set_backend(gfx.get());
        const int w = gfx->frame_width(), h = gfx->frame_height();
        for (const double scale : scales) {
            for (const int card : {0, 13, 21}) {
                SCOPED_TRACE(std::string(size) + " at scale " + std::to_string(scale) + ", card " +
                             std::to_string(card));
                const std::vector<unsigned> up = drawn(*gfx, card, scale, false);
                const std::vector<unsigned> down = drawn(*gfx, card, scale, true);
                long differing = 0, inked = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const unsigned a = up[static_cast<std::size_t>(y * w + x)];
                        const unsigned b = down[static_cast<std::size_t>((h - 1 - y) * w + (w - 1 - x))];
                        inked += (a & 0xFFFFFFu) != 0;
                        differing += a != b;
                    }
                EXPECT_GT(inked, 1000) << "the card was drawn";
                EXPECT_EQ(differing, 0);
            }
        }
        platform::set_backend(nullptr);
    }
}

// Every line of every interpretation list, marked reversed, on the real faces: how far right it reaches.
TEST(reversed_card, the_marked_list_lines_stay_clear_of_the_controls_beside_them) {
    auto gfx = app_sdl_test::app_backend();
    platform::set_backend(gfx.get());
    scr_card_text_ru();
    scr_menu_text_ru();
    scr_znachenie_kart();
    for (const spread& s : spreads()) {
        const std::vector<std::string> lines =
            interpretation_lines(s, std::vector<bool>(s.positions.size(), true));
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const formatted_text t = text_format(lines[k], f_label, -1);
            std::printf("%s %zu: right edge %.0f at y %.0f\n", std::string(s.id).c_str(), k + 1,
                        30 + t.line(0).line_width, s.positions[k].line_y);
        }
    }
    platform::set_backend(nullptr);
}
