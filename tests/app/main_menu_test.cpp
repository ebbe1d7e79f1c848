// The main menu as a user plays it: levels, Back, the spread buttons and the interstitial request.
#include "screens/main_menu.hpp"
#include "app_fixture.hpp"
#include "content/content.hpp"

#include <set>

using namespace tarot;
using app_test::app_fixture;

namespace {

struct menu_fixture : app_fixture {
    // Button numbers and y positions of the buttons standing now, top to bottom.
    std::vector<std::pair<int, double>> buttons() const {
        std::vector<std::pair<int, double>> out;
        for (auto* b : all<_menu_button>()) out.emplace_back(b->nmb, b->y);
        return out;
    }
};

using level = std::vector<std::pair<int, double>>;
const level start_level = {{0, 780}, {1, 910}, {2, 1040}};
const level rasklad_level = {{3, 780}, {4, 910}, {5, 1040}};
const level situaciya_level = {{6, 780}, {7, 910}, {8, 1040}, {9, 1170}};
const level otnosheniya_level = {{10, 780}, {11, 910}, {12, 1040}};

}  // namespace

TEST_F(menu_fixture, every_level_and_back_climbing_one_level_at_a_time) {
    struct step {
        const char* script;
        const char* menu;
        const level& shown;
    };
    const step steps[] = {
        {"wait 1", "start", start_level},
        {"tap 360 780", "rasklad", rasklad_level},      // ГАДАТЬ
        {"tap 360 780", "situaciya", situaciya_level},  // СИТУАЦИЯ: four buttons, the last at 1170
        {"key 8", "rasklad", rasklad_level},
        {"tap 360 910", "otnosheniya", otnosheniya_level},  // ОТНОШЕНИЯ
        {"key 8", "rasklad", rasklad_level},
        {"key 8", "start", start_level},
    };
    for (const step& s : steps) {
        play(s.script);
        EXPECT_EQ(menu, s.menu) << s.script;
        EXPECT_EQ(buttons(), s.shown) << s.script;
        EXPECT_EQ(r.screen_name(), "r_main");
        EXPECT_FALSE(r.quit_requested());
        EXPECT_EQ(r.at_top_level(), std::string(s.menu) == "start") << s.script;
    }
}

TEST_F(menu_fixture, back_on_the_top_level_changes_nothing_however_often_it_is_pressed) {
    play("wait 1");
    for (int i = 0; i < 5; ++i) {
        back();
        EXPECT_FALSE(r.quit_requested()) << "Back " << i + 1;
        EXPECT_EQ(menu, "start");
        EXPECT_EQ(buttons(), start_level) << "Back " << i + 1;
        EXPECT_TRUE(r.at_top_level());
    }
}

TEST_F(menu_fixture, the_top_level_ends_with_every_way_off_it) {
    // The browser holds a history entry for Back everywhere but the top level: a screen reached from the
    // top level, and start-up before it, must say where they stand.
    struct way {
        const char* script;
        bool at_top;
    };
    const way ways[] = {
        {"wait 1", true},        {"tap 360 910", false},   // the about page
        {"key 8\nwait 1", true}, {"tap 360 1040", false},  // the gallery
        {"key 8\nwait 1", true}, {"tap 360 780", false},   // a lower level
        {"key 8", true},
    };
    for (const way& w : ways) {
        play(w.script);
        EXPECT_EQ(r.at_top_level(), w.at_top) << w.script << " on " << r.screen_name();
    }
}

TEST_F(menu_fixture, a_level_change_takes_effect_within_the_frame_of_the_tap) {
    play("press 360 780");
    r.push_event({platform::input_event::kind::release, 360, 780, 0, {}});
    gfx.clear_calls();
    r.run_frame();
    EXPECT_EQ(buttons(), rasklad_level);
    std::set<std::string> labels;
    for (const auto& t : gfx.texts()) labels.insert(t.text);
    for (const char* label : {"СИТУАЦИЯ", "ОТНОШЕНИЯ", "ЦЫГАНСКИЙ РАСКЛАД"})
        EXPECT_TRUE(labels.count(label)) << label << ": the new buttons are drawn in the same frame";
    EXPECT_FALSE(labels.count("ГАДАТЬ"));
}

TEST_F(menu_fixture, draws_background_logo_ornaments_and_centred_labels) {
    draw_frame();
    ASSERT_EQ(sprite_draws(spr_fon).size(), 1u);
    EXPECT_EQ(sprite_draws(spr_logo).size(), 1u);
    const auto venzel = sprite_draws(spr_venzel);
    ASSERT_EQ(venzel.size(), 4u) << "one over each button and the closing one under the third";
    EXPECT_EQ(venzel[0].y, 720);
    EXPECT_EQ(venzel[3].y, 1130);
    EXPECT_EQ(venzel[3].yscale, -1);
    // The background and the logo lie below the buttons.
    const auto first = [&](int id) {
        for (std::size_t i = 0; i < gfx.calls.size(); ++i)
            if (gfx.calls[i].id == id && gfx.calls[i].type == platform::draw_call::kind::sprite) return i;
        return gfx.calls.size();
    };
    EXPECT_LT(first(spr_logo), first(spr_venzel));
    // Gold over a black outline, in the label font, centred on the button.
    std::set<platform::colour> colours;
    for (const auto& t : gfx.texts())
        if (t.text == "ПРОЧИТАТЬ ПРО КАРТЫ ТАРО") {
            colours.insert(t.col);
            EXPECT_EQ(t.font, f_label);
            EXPECT_NEAR(t.x + platform::fake_backend::char_width(f_label) * 24 / 2, 360, 1.5);
        }
    EXPECT_EQ(colours, (std::set<platform::colour>{0, color_gold}));
}

TEST_F(menu_fixture, a_spread_button_starts_a_reading_and_back_returns_to_its_level) {
    scr_tosovka();
    (*list2)[3] = 1;                                 // a used flag left from an earlier reading
    play("tap 360 780\ntap 360 780\ntap 360 1170");  // ГАДАТЬ, СИТУАЦИЯ, АНАЛИЗ СИТУАЦИИ
    EXPECT_EQ(rasklad, "analiz");
    EXPECT_EQ(vibranniy_rasklad, menu_text[9]);
    EXPECT_EQ(r.screen_name(), "r_rasklad");
    EXPECT_EQ(*list2, std::vector<int>(22, 0)) << "a fresh deck";
    back();
    EXPECT_EQ(r.screen_name(), "r_main");
    frames(1);
    EXPECT_EQ(buttons(), situaciya_level);
}

TEST_F(menu_fixture, the_gypsy_spread_stands_beside_the_two_groups) {
    play("tap 360 780\ntap 360 1040");
    EXPECT_EQ(rasklad, "ciganskiy");
    EXPECT_EQ(r.screen_name(), "r_rasklad");
}

TEST_F(menu_fixture, the_about_page_and_the_gallery_return_to_the_top_level) {
    for (const double y : {910.0, 1040.0}) {
        tap(360, y);
        EXPECT_NE(r.screen_name(), "r_main");
        frames(2);
        back();
        frames(1);
        EXPECT_EQ(r.screen_name(), "r_main") << y;
        EXPECT_EQ(buttons(), start_level);
    }
}

TEST_F(menu_fixture, every_entry_asks_for_an_interstitial) {
    platform::ads& ad = platform::advertising();
    gfx.clock_ms += platform::ads::load_delay_ms;
    frames(1);
    EXPECT_TRUE(ad.interstitial_ready()) << "asked when the menu opened after start-up";
    ad.show_interstitial();
    ad.dismiss();
    EXPECT_FALSE(ad.interstitial_ready());
    play("tap 360 780\ntap 360 1040\nkey 8");  // a spread, and back to the menu
    gfx.clock_ms += platform::ads::load_delay_ms;
    frames(1);
    EXPECT_TRUE(ad.interstitial_ready()) << "asked again on the new entry";
}
