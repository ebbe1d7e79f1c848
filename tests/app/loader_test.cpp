// Start-up on the runtime: the globals, the content, and the main menu on the second frame.
#include "content/content.hpp"
#include "content/deck.hpp"
#include "globals.hpp"
#include "platform/ads.hpp"
#include "platform/assets.hpp"
#include "platform/fake_backend.hpp"
#include "platform/runtime.hpp"
#include "screens/screens.hpp"
#include "sprites.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tarot;

// Spoils the globals first, then checks them straight after start() and before any frame, so the
// values must come from start-up itself and not from the first frame.
TEST(loader, sets_the_globals_builds_the_content_and_opens_the_menu_on_the_second_frame) {
    // Leftovers of an earlier run must not survive start-up.
    menu = "otnosheniya";
    rasklad = "analiz";
    fr_vibor = 1;
    // Creates the deck lists, so the null check after start() proves they were dropped and not
    // merely never made.
    scr_tosovka();

    // Declared before the runtime that is built on it, so it is destroyed after it.
    platform::fake_backend gfx;
    platform::runtime r(gfx);
    add_screens(r);
    r.start("r_loader");

    EXPECT_EQ(menu, "start");
    EXPECT_EQ(color_gold, 4238029);
    EXPECT_EQ(rasklad, "");
    EXPECT_EQ(vibranniy_rasklad, "");
    EXPECT_EQ(znach_nachalo, "");
    EXPECT_EQ(fr_vibor, 0);
    EXPECT_EQ(op_karti_txt, nullptr);
    EXPECT_FALSE(list || list2 || list3) << "no deck before the first shuffle";
    EXPECT_EQ(card.size(), 22u);
    EXPECT_EQ(znach.size(), 27u);

    r.run_frame();
    // The first frame must still belong to the loader. The change to the menu shows only once the
    // second has run.
    EXPECT_EQ(r.screen_name(), "r_loader");
    r.run_frame();
    EXPECT_EQ(r.screen_name(), "r_main");
    EXPECT_EQ(r.screen_index(), 1);

    // The advertising provider was started with the build's ids, so a load becomes ready.
    platform::ads& ad = platform::advertising();
    ad.load_interstitial();
    // The fake clock moves only by hand. The load counts as ready once the full delay has passed
    // and a frame has run after it.
    gfx.clock_ms += platform::ads::load_delay_ms;
    r.run_frame();
    EXPECT_TRUE(ad.interstitial_ready());
}

// Steps through the screens with goto_next, so the order in which add_screens registers them is
// what gets tested. Inserting or swapping a screen breaks the comparison from that place on.
TEST(loader, the_screen_order_is_fixed) {
    platform::fake_backend gfx;
    platform::runtime r(gfx);
    add_screens(r);
    r.start("r_loader");
    const std::vector<std::string> order = {"r_loader",  "r_main",  "r_rasklad",    "r_pro_taro", "r_galereya",
                                            "r_dnevnik", "r_zapis", "r_karta_dnya", "r_nastroyki"};
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(r.screen_name(), order[i]);
        // Stops before goto_next on the last screen, which has no successor in the table.
        if (i + 1 == order.size()) break;
        r.goto_next();
        // The name is read again only after a frame, which gives the requested change time to take
        // effect.
        r.run_frame();
    }
}

// The code draws by numeric constants while the manifest assigns ids to names. The two must agree,
// or a constant would pick another picture or font.
TEST(manifest, declares_every_sprite_and_font_the_code_uses) {
    const std::string assets = std::string(TAROT_SOURCE_DIR) + "/assets";
    const platform::asset_table table =
        platform::read_manifest(assets + "/manifest.txt", assets, TAROT_FONT_DIR_FOR_TESTS);
    const std::pair<const char*, int> sprites[] = {{"spr_empty_slot", spr_empty_slot},
                                                   {"spr_fon", spr_fon},
                                                   {"spr_logo", spr_logo},
                                                   {"spr_venzel", spr_venzel},
                                                   {"spr_menu_mask", spr_menu_mask},
                                                   {"spr_carts", spr_carts},
                                                   {"spr_rubashka", spr_rubashka},
                                                   {"spr_shapka", spr_shapka},
                                                   {"s_keys", 0},
                                                   {"s_coin", 1},
                                                   {"s_world", 4}};
    for (const auto& [name, id] : sprites) EXPECT_EQ(table.sprite_id(name), id) << name;
    // Without a spr_carts entry this loop would check nothing, but the id comparison above already
    // fails in that case.
    for (const auto& [id, def] : table.sprites)
        if (id == spr_carts) {
            // One frame per card, as the frame number is the card number.
            EXPECT_EQ(def.frames.size(), 22u);
        }
    const std::pair<const char*, int> fonts[] = {
        {"f_norm", f_norm},           {"f_big", f_big},   {"f_norm_italic", f_norm_italic},
        {"f_norm_bold", f_norm_bold}, {"f_menu", f_menu}, {"f_posadka", f_posadka}};
    for (const auto& [name, id] : fonts) EXPECT_EQ(table.font_id(name), id) << name;
    // Only has to be present: any non-negative id will do, unlike the fonts above, whose numbers
    // are fixed.
    EXPECT_GE(table.font_id("f_label"), 0);
}

TEST(manifest, a_missing_file_is_named) {
    try {
        platform::read_manifest("/nonexistent/manifest.txt", "/nonexistent", "/nonexistent");
        // Reached only if nothing was thrown. An exception of a type not derived from
        // std::runtime_error passes the handler and fails the test through the framework.
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        // The message must carry the whole path, so that a failed start tells which file to look
        // for.
        EXPECT_EQ(std::string(e.what()), "missing asset file: /nonexistent/manifest.txt");
    }
}
