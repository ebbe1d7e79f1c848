// The about page as a user meets it: the notes as one cached picture over the darkened background,
// dragged without a threshold, and Back.
#include "app_fixture.hpp"
#include "content/content.hpp"
#include "engine/markup.hpp"
#include "screens/pro_taro.hpp"

using namespace tarot;
using app_test::app_fixture;
using platform::draw_call;

namespace {

constexpr double margin = 5;  // the cached picture's transparent border

struct about : app_fixture {
    void enter() {
        tap(360, 910);  // ПРОЧИТАТЬ ПРО КАРТЫ ТАРО
        ASSERT_EQ(r.screen_name(), "r_pro_taro");
        draw_frame();  // the page's first frame makes the picture
    }
    _pro_taro& page() { return *r.find<_pro_taro>(); }
    std::vector<draw_call> canvas_calls() const {
        std::vector<draw_call> out;
        for (const auto& c : gfx.calls)
            if (c.target == -1) out.push_back(c);
        return out;
    }
};

}  // namespace

TEST_F(about, draws_its_text_as_one_picture_over_the_darkened_background) {
    // Left over from elsewhere: a keyword and justification would change the page if they survived.
    ts_justify(1);
    ts_add_keyword("Таро", "XXXX");
    enter();
    EXPECT_EQ(ts_j, 0);
    EXPECT_TRUE(ts_flist.empty());
    EXPECT_EQ(page().y, 0);

    // The frame that made the picture drew the gold text into it.
    std::string into_picture;
    for (const auto& c : gfx.calls)
        if (c.type == draw_call::kind::text && c.target == page().ftext.surface) {
            into_picture += c.text;
            EXPECT_EQ(c.col, color_gold) << c.text;
        }
    EXPECT_NE(into_picture.find("Справка"), std::string::npos);
    EXPECT_NE(into_picture.find("*** Важно! ***"), std::string::npos);
    EXPECT_EQ(into_picture.find("XXXX"), std::string::npos);

    // At rest a frame is the background, the darkening and one picture, and lays nothing out.
    const int made = gfx.targets_created;
    draw_frame();
    EXPECT_EQ(gfx.targets_created, made);
    const auto calls = canvas_calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].type, draw_call::kind::sprite);
    EXPECT_EQ(calls[0].id, spr_fon);
    EXPECT_EQ(calls[1].type, draw_call::kind::rect);
    EXPECT_EQ(calls[1].col, 0);
    EXPECT_EQ(calls[1].alpha, 0.6);
    EXPECT_EQ(calls[1].x2, 720);
    EXPECT_EQ(calls[1].y2, 1280);
    EXPECT_EQ(calls[2].type, draw_call::kind::target);
    EXPECT_EQ(calls[2].id, page().ftext.surface);
    EXPECT_EQ(calls[2].x, 30 - margin);
    EXPECT_EQ(calls[2].y, 60 - margin);
    EXPECT_EQ(calls[2].alpha, 1) << "the darkening's alpha is not left behind";
}

// Each case plays its lines on a fresh page.
TEST_F(about, dragging_the_page) {
    struct drag_case {
        const char* what;
        const char* script;
        double y;
    };
    const drag_case cases[] = {
        {"a tap moves nothing", "tap 300 600", 0},
        {"dragging down from the start leaves the page", "press 300 300\nmove 300 900\nrelease", 0},
        {"no threshold: 5 pixels move it by 5", "press 300 600\nmove 300 595", -5},
        {"up by exactly the pointer's movement", "press 300 900\nmove 300 600\nrelease", -300},
        {"the next drag goes on from there", "press 300 900\nmove 300 600\nrelease\npress 300 500\nmove 300 450",
         -350},
        {"up, then down past the start, stops at 0", "press 300 900\nmove 300 600\nmove 300 1200", 0},
        {"up without limit, off the screen",
         "press 300 1270\nmove 300 10\nrelease\npress 300 1270\nmove 300 10\nrelease", -2520},
        {"after the release the pointer moves nothing", "press 300 900\nmove 300 800\nrelease\nmove 300 100",
         -100},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        r.goto_screen("r_main");
        frames(2);
        enter();
        play(k.script);
        EXPECT_EQ(page().y, k.y);
        draw_frame();
        const auto calls = canvas_calls();
        ASSERT_EQ(calls.back().type, draw_call::kind::target);
        EXPECT_EQ(calls.back().y, 60 + k.y - margin);
    }
}

TEST_F(about, a_lost_picture_is_made_again_in_the_same_place) {
    enter();
    draw_frame();
    const draw_call before = canvas_calls().back();
    gfx.lose_all_targets();
    draw_frame();
    const draw_call after = canvas_calls().back();
    ASSERT_EQ(after.type, draw_call::kind::target);
    EXPECT_NE(after.id, before.id);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    EXPECT_EQ(after.w, before.w);
    EXPECT_EQ(after.h, before.h);
}

TEST_F(about, back_releases_the_picture_and_goes_to_the_menu) {
    enter();
    const int picture = page().ftext.surface;
    ASSERT_TRUE(gfx.target_exists(picture));
    back();
    EXPECT_EQ(r.screen_name(), "r_main");
    EXPECT_FALSE(gfx.target_exists(picture));
}
