#include "screens/loader.hpp"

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
#include "screens/galereya.hpp"
#include "screens/main_menu.hpp"
#include "screens/spisok_kard.hpp"
#include "screens/spoken.hpp"
#include "sprites.hpp"

#ifndef TAROT_AD_UNIT_ID
#define TAROT_AD_UNIT_ID ""
#endif
#ifndef TAROT_AD_APP_ID
#define TAROT_AD_APP_ID ""
#endif

namespace tarot {
namespace {

// A label readied in its font at the output's scale, a piece at a time (opening the font's size, its first
// glyph, the rest): the first frame that draws it then finds the size open and the glyphs rasterised.
void prepare_label(std::string label, int font) {
    platform::rt().before_next_frame([label = std::move(label), font] {
        if (!text_prepare(label, font)) prepare_label(label, font);
    });
}

}  // namespace

void _loader::on_create() {
    set_timer(0, 2);
    platform::rt().set_at_top_level(true);  // nothing lies behind start-up for Back to return to
    platform::rt().set_unpaced(true);       // its two frames only lead to the menu
    prepare_main_menu();  // first: composed beside the loader's frames, before anything warmed below
    // The rest is done before the first frame in pieces, which the browser runs in turns of its own, so
    // that the page never stops answering for long.
    platform::runtime& r = platform::rt();
    r.before_next_frame([] {
        forget_karta_dnya();
        load_settings();
    });
    r.before_next_frame([] {
        op_karti_txt = nullptr;
        ts_init();
        menu = "start";
        color_gold = platform::make_colour_rgb(gold_r, gold_g, gold_b);
        rasklad.clear();
        znach_nachalo.clear();
        fr_vibor = 0;
        list = list2 = list3 = perevorot = nullptr;
        vibranniy_rasklad.clear();
        // Not awaited: a failed start only means that no interstitial is ever ready.
        platform::advertising().init(TAROT_AD_UNIT_ID, TAROT_AD_APP_ID);
    });
    for (auto& piece : scr_card_text_ru_pieces()) r.before_next_frame(std::move(piece));
    r.before_next_frame([] {
        scr_menu_text_ru();
        scr_znachenie_kart();
    });
    // The top menu's labels, for its first frame.
    r.before_next_frame([] {
        for (std::size_t button = 0; button < 3; ++button) prepare_label(menu_text[button], f_label);
        for (const char* label : {journal_text::karta_dnya, journal_text::dnevnik, journal_text::nastroyki})
            prepare_label(label, f_melkiy);
    });
    // The screens a tap or two away draw these first; with art composed in the background they are ready
    // by then.
    r.before_next_frame([] {
        prepare_galereya();
        prepare_spisok_kard();
    });
}

void _loader::on_timer(int) { platform::rt().goto_next(); }

void _loader::on_draw() { platform::draw_sprite(spr_fon, 0, 0, 0); }

void _loader::describe(platform::semantics& out) const { out.title(app_name); }

}  // namespace tarot
