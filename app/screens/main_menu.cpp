// The main menu: four levels of buttons; spread buttons start a reading.
#include "screens/main_menu.hpp"

#include "content/content.hpp"
#include "content/deck.hpp"
#include "content/journal_texts.hpp"
#include "engine/markup.hpp"
#include "engine/render.hpp"
#include "globals.hpp"
#include "journal/day_card.hpp"
#include "journal/settings.hpp"
#include "platform/ads.hpp"
#include "platform/draw.hpp"
#include "screens/knopka.hpp"
#include "screens/screens.hpp"
#include "screens/spoken.hpp"
#include "sprites.hpp"

#include <array>
#include <span>
#include <string_view>

namespace tarot {
namespace {

struct level {
    std::string_view name;
    std::span<const int> buttons;  // top to bottom
    std::string_view back;         // the level Back leads to; empty: none
    int opened_by;                 // the button that opens it, which names it; -1 for the top
};
constexpr int start_buttons[] = {0, 1, 2};
constexpr int rasklad_buttons[] = {3, 4, 5};
constexpr int situaciya_buttons[] = {6, 7, 8, 9};
constexpr int otnosheniya_buttons[] = {10, 11, 12};
constexpr std::array levels = {
    level{"start", start_buttons, "", -1},
    level{"rasklad", rasklad_buttons, "start", 0},
    level{"situaciya", situaciya_buttons, "rasklad", 3},
    level{"otnosheniya", otnosheniya_buttons, "rasklad", 4},
};

const level* find_level(std::string_view name) {
    for (const level& l : levels)
        if (l.name == name) return &l;
    return nullptr;
}

// What each button does: open a level, go to a screen, or start a spread.
struct button_action {
    std::string_view level, screen, spread;
};
constexpr std::array<button_action, 13> actions = {{
    {"rasklad", "", ""},
    {"", "r_pro_taro", ""},
    {"", "r_galereya", ""},
    {"situaciya", "", ""},
    {"otnosheniya", "", ""},
    {"", "", "ciganskiy"},
    {"", "", "odna karta situaciya"},
    {"", "", "p n b"},
    {"", "", "chto delat"},
    {"", "", "analiz"},
    {"", "", "odna karta otnosheniya"},
    {"", "", "tri karti otnosheniya"},
    {"", "", "piramida"},
}};

constexpr double button_x = 360, first_button_y = 780, button_step = 130;

}  // namespace

// ---------------------------------------------------------------- controller

void _contr::on_create() {
    platform::rt().set_at_top_level(menu == "start");
    // Today's card comes with the top level: at the first open of a day, and once the day has turned.
    if (menu == "start") check_karta_dnya(platform::now());
    ts_init();
    // Asked on every entry, so that one can be ready by the time the user leaves a spread.
    platform::advertising().load_interstitial();
    izm = 1;
}

void _contr::on_update() {
    platform::rt().set_at_top_level(menu == "start");
    poll_settings();
    // A level of Back's back to the top, or an answer of the journal's still on its way.
    if (menu == "start" && (izm == 1 || karta_dnya().card < 0)) check_karta_dnya(platform::now());
    const level* l = find_level(menu);
    if (izm != 1 || !l) return;
    for (std::size_t k = 0; k < l->buttons.size(); ++k) {
        auto* b =
            platform::rt().create<_menu_button>(button_x, first_button_y + button_step * static_cast<double>(k));
        b->nmb = l->buttons[k];
    }
    izm = 0;
}

void _contr::on_draw() {
    platform::draw_sprite(spr_fon, 0, 0, 0);
    if (find_level(menu)) platform::draw_sprite(spr_logo, 0, 0, 0);
}

void _contr::on_key_release(int key) {
    if (key != platform::key_back || izm == 1) return;
    const level* l = find_level(menu);
    if (!l) return;
    if (l->back.empty()) return;  // the top level: Back changes nothing (the browser's Back leaves the page)
    menu = l->back;
    platform::rt().destroy_all<_menu_button>();
    izm = 1;
}

// ---------------------------------------------------------------- button

void _menu_button::on_create() {
    depth = depth::slot;
    mask_index = spr_menu_mask;
}

void _menu_button::on_tap() {
    if (nmb < 0 || nmb >= static_cast<int>(actions.size())) return;
    auto& r = platform::rt();
    vibranniy_rasklad = menu_text[static_cast<std::size_t>(nmb)];
    const button_action& a = actions[static_cast<std::size_t>(nmb)];
    if (!a.level.empty()) {
        menu = a.level;
        if (auto* c = r.find<_contr>()) c->izm = 1;
        r.destroy_all<_menu_button>();
    } else if (!a.screen.empty()) {
        r.goto_screen(std::string(a.screen));
    } else {
        rasklad = a.spread;
        scr_tosovka();
        r.goto_screen("r_rasklad");
    }
}

void _menu_button::on_draw() {
    platform::draw_sprite(spr_venzel, 0, x, y - 60);
    // The last button of the top level closes the column with the ornament turned over.
    if (nmb == 2) platform::draw_sprite_ext(spr_venzel, 0, x, y + 90, 1, -1);
    draw_text_special(x, y, menu_text[static_cast<std::size_t>(nmb)], 1, 1, f_label);
}

// ---------------------------------------------------------------- the journal's entries

void place_menu_entries() {
    const auto on_top_level = [] { return menu == "start"; };
    make_knopka(knopka_icon::dnevnik, journal_text::dnevnik, place::menu_dnevnik, [] {
        platform::rt().goto_screen("r_dnevnik");
    })->shown = on_top_level;
    auto* day = make_knopka(knopka_icon::karta_dnya, journal_text::karta_dnya, place::menu_karta_dnya,
                            [] { platform::rt().goto_screen("r_karta_dnya"); });
    day->shown = on_top_level;
    // Until today's card has been looked at, a slow glow invites a tap.
    day->glow = [] { return karta_dnya().card >= 0 && !karta_dnya().looked_at; };
    make_knopka(knopka_icon::nastroyki, journal_text::nastroyki, place::menu_nastroyki, [] {
        platform::rt().goto_screen("r_nastroyki");
    })->shown = on_top_level;
}

void prepare_main_menu() {
    platform::backend& gfx = platform::rt().gfx();
    gfx.prepare_sprite(spr_logo, 0, 1);
    gfx.prepare_sprite(spr_venzel, 0, 1);
    for (const knopka_icon i : {knopka_icon::dnevnik, knopka_icon::karta_dnya, knopka_icon::nastroyki})
        gfx.prepare_sprite(spr_znachki, static_cast<int>(i), 1);
    gfx.prepare_sprite(spr_znachki, static_cast<int>(knopka_icon::karta_dnya), knopka_glow_scale);
}

// ---------------------------------------------------------------- what a screen reader hears

// The top level is the app's own title; a level under it is named by the button that opens it.
void _contr::describe(platform::semantics& out) const {
    const level* l = find_level(menu);
    if (!l || l->opened_by < 0 || l->opened_by >= static_cast<int>(menu_text.size()))
        out.title(app_name);
    else
        out.title(menu_label_plain(menu_text[static_cast<std::size_t>(l->opened_by)]));
}

void _menu_button::describe(platform::semantics& out) const {
    if (nmb >= 0 && nmb < static_cast<int>(menu_text.size()))
        out.button(menu_label_plain(menu_text[static_cast<std::size_t>(nmb)]), *this);
}

}  // namespace tarot
