// The gallery as a user meets it: the grid of 22 cards, dragged; taps opening descriptions; Back.
#include "app_fixture.hpp"
#include "content/deck.hpp"
#include "screens/galereya.hpp"
#include "screens/opisanie_karti.hpp"
#include "screens/rasklad.hpp"

#include <set>

using namespace tarot;
using app_test::app_fixture;

namespace {

double grid_x(int n) { return 100 + 170 * (n % 4); }
double grid_y(int n) { return 180 + 250 * (n / 4); }

struct gallery : app_fixture {
    gallery() {
        tap(360, 1040);  // ГАЛЕРЕЯ КАРТ ТАРО
    }
    std::vector<_galereya_karti*> cards() { return all<_galereya_karti>(); }
    // How far the grid stands above its start; every card must agree.
    double lifted() {
        const auto k = cards();
        const double up = k.front()->starty - k.front()->y;
        for (auto* c : k) EXPECT_EQ(c->starty - c->y, up) << "card " << c->nmb;
        return up;
    }
};

}  // namespace

TEST_F(gallery, shows_the_22_cards_in_order_on_a_fresh_deck) {
    ASSERT_EQ(r.screen_name(), "r_galereya");
    const card_list deck_before = list;
    r.goto_screen("r_main");
    frames(2);
    tap(360, 1040);
    EXPECT_NE(list, deck_before) << "entering shuffles a new deck";
    EXPECT_EQ(std::count(list2->begin(), list2->end(), 0), 22);

    const auto k = cards();
    ASSERT_EQ(k.size(), 22u);
    std::set<int> shown;
    for (const auto* c : k) {
        shown.insert(c->nmb);
        EXPECT_EQ(c->x, grid_x(c->nmb)) << "card " << c->nmb;
        EXPECT_EQ(c->y, grid_y(c->nmb)) << "card " << c->nmb;
    }
    EXPECT_EQ(shown.size(), 22u);
    EXPECT_EQ(*shown.rbegin(), 21);
    draw_frame();
    const auto faces = sprite_draws(spr_carts);
    ASSERT_EQ(faces.size(), 22u);
    for (const auto& f : faces) {
        EXPECT_EQ(f.xscale, 0.16);
        EXPECT_EQ(f.yscale, 0.16);
        EXPECT_EQ(f.x, grid_x(f.frame));
        EXPECT_EQ(f.y, grid_y(f.frame));
    }
    EXPECT_EQ(gfx.calls.front().id, spr_fon) << "the background below the cards";
}

// Each case plays its touch on a fresh grid; a release over card 5 (270, 430) opens it only from a tap.
TEST_F(gallery, dragging_and_tapping) {
    struct touch_case {
        const char* what;
        const char* script;
        double lifted;  // how far the grid stands above its start afterwards
        bool opens;     // card 5's description opened
    };
    const touch_case cases[] = {
        {"a tap opens the card", "tap 270 430", 0, true},
        {"10 pixels is still a tap", "press 270 440\nmove 270 430\nrelease", 0, true},
        {"11 pixels is a swipe and opens nothing", "press 270 441\nmove 270 430\nrelease", 11, false},
        {"a swipe back over the card opens nothing", "press 270 430\nmove 270 300\nmove 270 430\nrelease", 0,
         false},
        {"dragging down at the start leaves the grid", "press 300 300\nmove 300 900\nrelease", 0, false},
        {"dragging up follows the pointer", "press 300 1200\nmove 300 700\nrelease", 500, false},
        {"dragging up stops 920 above the start: the sixth row at y 510",
         "press 300 1270\nmove 300 10\nrelease\npress 300 1270\nmove 300 10", 920, false},
        {"the next drag starts where the last ended",
         "press 300 900\nmove 300 600\nrelease\npress 300 900\nmove 300 800", 400, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        r.goto_screen("r_main");
        frames(2);
        tap(360, 1040);
        play(k.script);
        EXPECT_EQ(lifted(), k.lifted);
        EXPECT_EQ(r.exists<_opisanie_karti>(), k.opens);
        if (k.opens) {
            EXPECT_EQ(nmb_karti, 5);
        }
    }
}

// A slow frame: the whole swipe, press to release, arrives before the next frame runs.
TEST_F(gallery, a_swipe_that_arrives_within_one_frame_still_scrolls_and_opens_nothing) {
    using k = platform::input_event::kind;
    r.push_event({k::press, 270, 930, 0, {}});
    for (int y = 880; y >= 430; y -= 50) r.push_event({k::move, 270, double(y), 0, {}});
    r.push_event({k::release, 270, 430, 0, {}});
    frames(3);
    EXPECT_EQ(lifted(), 500);
    EXPECT_FALSE(r.exists<_opisanie_karti>());
}

TEST_F(gallery, an_open_description_hides_and_freezes_the_grid) {
    tap(440, 680);  // card 10
    ASSERT_TRUE(r.exists<_opisanie_karti>());
    frames(1);
    // A drag scrolls the description, not the hidden grid; taps where cards lie open nothing else.
    play("press 300 1200\nmove 300 700\nrelease");
    EXPECT_EQ(lifted(), 0);
    tap(100, 180);
    tap(610, 930);
    EXPECT_EQ(r.count<_opisanie_karti>(), 1);
    EXPECT_EQ(r.count<_pokaz_karti>(), 1);
    EXPECT_EQ(nmb_karti, 10);
    draw_frame();
    for (const auto& f : sprite_draws(spr_carts)) EXPECT_NE(f.xscale, 0.16) << "no grid card drawn";

    // A press while the description is open still sets the rest places: closing it mid-touch and
    // dragging on moves the grid from where it is, not from a stale place.
    play("press 300 1000");
    back();
    play("move 300 800\nrelease");
    EXPECT_EQ(lifted(), 200);
}

TEST_F(gallery, back_closes_the_description_first_then_goes_to_the_menu) {
    tap(100, 180);
    frames(1);
    ASSERT_NE(op_karti_txt, nullptr);
    back();
    frames(1);
    EXPECT_EQ(r.screen_name(), "r_galereya");
    EXPECT_FALSE(r.exists<_opisanie_karti>() || r.exists<_pokaz_karti>());
    EXPECT_EQ(fr_vibor, 0);
    EXPECT_EQ(op_karti_txt, nullptr);
    draw_frame();
    EXPECT_EQ(sprite_draws(spr_carts).size(), 22u) << "the grid shows again";
    back();
    frames(1);
    EXPECT_EQ(r.screen_name(), "r_main");

    // fr_vibor is 0 again, so a spread screen opened next is left with Back.
    tap(360, 780);
    tap(360, 780);
    tap(360, 910);  // ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ
    ASSERT_EQ(r.screen_name(), "r_rasklad");
    back();
    frames(1);
    EXPECT_EQ(r.screen_name(), "r_main");
}

// With reversed cards on, a card of the gallery reads its reversed section after the four, upright; off,
// only the four.
TEST_F(gallery, with_reversed_cards_on_a_description_adds_the_reversed_section_after_the_four) {
    for (const bool on : {false, true}) {
        perevernutye_karty = on;
        tap(440, 680);  // card 10
        frames(3);
        ASSERT_NE(op_karti_txt, nullptr);
        draw_frame();
        std::vector<std::string> headings;
        for (const auto& t : gfx.texts())
            for (const char* h : {"Основное", "Перевёрнутая карта"})
                if (t.text == h) headings.push_back(h);
        const std::vector<std::string> want =
            on ? std::vector<std::string>{"Основное", "Перевёрнутая карта"} : std::vector<std::string>{"Основное"};
        EXPECT_EQ(headings, want) << (on ? "on" : "off");
        EXPECT_EQ(karta_perevernuta, 0) << "the picture stays upright";
        for (const auto& f : sprite_draws(spr_carts)) EXPECT_GT(f.xscale, 0);
        back();
        frames(1);
    }
    perevernutye_karty = false;
}
