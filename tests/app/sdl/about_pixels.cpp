// The app's screens through the real SDL backend, headless: what only real pixels and real font metrics
// can show.
#include "app_backend.hpp"
#include "engine/layout.hpp"
#include "globals.hpp"
#include "platform/assets.hpp"
#include "platform/runtime.hpp"
#include "platform/sdl_backend.hpp"
#include "screens/galereya.hpp"
#include "screens/pro_taro.hpp"
#include "screens/screens.hpp"
#include "sprites.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

using namespace tarot;

namespace {

class app_on_sdl : public ::testing::Test {
protected:
    void SetUp() override {
        gfx = app_sdl_test::app_backend();
        r = std::make_unique<platform::runtime>(*gfx);
        add_screens(*r);
        r->start("r_loader");
        frames(3);  // the loader leaves on its second frame; the menu builds its buttons on its first
    }
    void TearDown() override {
        r.reset();
        gfx.reset();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) r->run_frame();
    }
    void tap(double x, double y) {
        using k = platform::input_event::kind;
        r->push_event({k::move, x, y, 0, {}});
        r->push_event({k::press, x, y, 0, {}});
        r->run_frame();
        r->push_event({k::release, x, y, 0, {}});
        r->run_frame();
    }
    void drag(double x, double from, double to) {
        using k = platform::input_event::kind;
        r->push_event({k::move, x, from, 0, {}});
        r->push_event({k::press, x, from, 0, {}});
        r->run_frame();
        r->push_event({k::move, x, to, 0, {}});
        r->run_frame();
        r->push_event({k::release, x, to, 0, {}});
        r->run_frame();
    }
    void back() {
        using k = platform::input_event::kind;
        r->push_event({k::key_down, 0, 0, platform::key_back, {}});
        r->push_event({k::key_up, 0, 0, platform::key_back, {}});
        r->run_frame();
    }
    std::vector<unsigned> canvas() {
        std::vector<unsigned> px;
        px.reserve(720 * 1280);
        for (int y = 0; y < 1280; ++y)
            for (int x = 0; x < 720; ++x) px.push_back(gfx->pixel(x, y));
        return px;
    }

    std::unique_ptr<platform::sdl::sdl_backend> gfx;
    std::unique_ptr<platform::runtime> r;
};

// Ink of the text: gold-ish pixels, far from the dark blue background and its faint stars.
bool gold(unsigned p) {
    const int red = p & 255, green = (p >> 8) & 255, blue = (p >> 16) & 255;
    return red > 90 && green > 70 && blue < red - 30;
}

TEST_F(app_on_sdl, the_about_page_looks_the_same_after_its_picture_is_lost) {
    tap(360, 910);  // "ПРОЧИТАТЬ ПРО КАРТЫ ТАРО"
    frames(2);
    ASSERT_EQ(r->screen_name(), "r_pro_taro");
    auto* page = r->find<_pro_taro>();
    ASSERT_NE(page, nullptr);
    const int first_picture = page->ftext.surface;
    ASSERT_GE(first_picture, 0);
    const std::vector<unsigned> before = canvas();
    ASSERT_GT(std::count_if(before.begin(), before.end(), gold), 5000) << "the text is on the page";

    gfx->lose_all_targets();
    r->run_frame();

    EXPECT_NE(page->ftext.surface, first_picture) << "the picture was made again";
    EXPECT_TRUE(gfx->target_exists(page->ftext.surface));
    const std::vector<unsigned> after = canvas();
    int differing = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i]) ++differing;
    EXPECT_EQ(differing, 0);
}

// Both texts stand at x 30 on a 720-pixel canvas: with the real faces, every line has to end inside it,
// with the same margin on the right as on the left.
TEST_F(app_on_sdl, every_description_ends_inside_the_canvas) {
    tap(360, 1040);  // "ГАЛЕРЕЯ КАРТ ТАРО"
    frames(1);
    ASSERT_EQ(r->screen_name(), "r_galereya");
    for (int n = 0; n < 22; ++n) {
        const auto* k = r->nth<_galereya_karti>(n);
        ASSERT_NE(k, nullptr);
        // Bring the card's row onto the screen: drag the grid up by its row's distance below the first.
        const double up = std::min(k->starty - 180, 920.0);
        drag(360, 1200, 1200 - up);
        tap(k->x, k->y);
        frames(1);
        ASSERT_NE(op_karti_txt, nullptr) << "card " << n;
        ASSERT_EQ(nmb_karti, k->nmb);
        double widest = 0;
        for (std::size_t i = 0; i < op_karti_txt->line_count(); ++i)
            widest = std::max(widest, op_karti_txt->line(i).line_width);
        EXPECT_GT(widest, 600) << "card " << n << " fills its lines";
        EXPECT_LE(30 + widest, 690) << "card " << n;
        back();
        drag(360, 100, 100 + up);
    }
}

TEST_F(app_on_sdl, the_about_text_ends_inside_the_canvas) {
    tap(360, 910);
    frames(1);
    const std::vector<unsigned> px = canvas();
    int right = -1;
    for (int y = 0; y < 1280; ++y)
        for (int x = 0; x < 720; ++x)
            if (gold(px[static_cast<std::size_t>(y) * 720 + static_cast<std::size_t>(x)]))
                right = std::max(right, x);
    EXPECT_GT(right, 600);
    EXPECT_LE(right, 690);
}

}  // namespace

// A screen at rest is not drawn again; a card growing after a pick is drawn on every frame it grows.
TEST_F(app_on_sdl, a_screen_at_rest_is_not_drawn_again_and_a_growing_card_is_every_frame) {
    const auto presented_over = [&](int n) {
        const auto before = gfx->frames_presented();
        frames(n);
        return gfx->frames_presented() - before;
    };
    frames(2);
    EXPECT_EQ(presented_over(60), 0u) << "the menu at rest";

    tap(360, 780);  // ГАДАТЬ
    tap(360, 780);  // СИТУАЦИЯ
    tap(360, 910);  // ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ
    frames(2);
    ASSERT_EQ(r->screen_name(), "r_rasklad");
    tap(140, 360);  // the first position opens the picker
    frames(2);
    EXPECT_EQ(presented_over(30), 0u) << "the picker at rest";

    tap(100, 360);  // a pick: the copy grows 0.05 a frame up to 0.6
    EXPECT_EQ(presented_over(8), 8u) << "every frame of the growth";
    frames(10);
    EXPECT_EQ(presented_over(30), 0u) << "grown and held";
}
