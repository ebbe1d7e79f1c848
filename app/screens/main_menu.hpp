#pragma once
// The main menu r_main: the logo and the buttons of the menu level held in `menu`.
#include "platform/runtime.hpp"
#include "platform/semantics.hpp"

namespace tarot {

// The controller: builds the current level's buttons, climbs a level on Back.
struct _contr : platform::object {
    int izm = 1;  // 1 while the current level's buttons still have to be built

    const char* type_name() const override { return "_contr"; }
    void describe(platform::semantics& out) const override;
    void fields(platform::field_writer& out) const override { out("izm", izm); }
    void on_create() override;
    void on_update() override;
    void on_draw() override;
    void on_key_release(int key) override;
};

// One labelled button; its tap shape is spr_menu_mask.
struct _menu_button : platform::object {
    int nmb = 0;  // button number 0..12

    const char* type_name() const override { return "_menu_button"; }
    void describe(platform::semantics& out) const override;
    void fields(platform::field_writer& out) const override { out("nmb", nmb); }
    void on_create() override;
    void on_tap() override;
    void on_draw() override;
};

// The top level's entries beside the buttons, in the free band under the closing ornament: the journal
// (today's card and the settings have their places reserved, see knopka.hpp). They show on level
// "start" only.
void place_menu_entries();

// Asks for the top menu's art ahead (see backend::prepare_sprite), so that the menu's first frame after
// start-up shows it whole.
void prepare_main_menu();

}  // namespace tarot
