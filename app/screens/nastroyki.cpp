// The settings screen: the title, the switch of reversed cards and what it does.
#include "screens/nastroyki.hpp"

#include "content/content.hpp"
#include "content/deck.hpp"
#include "content/journal_texts.hpp"
#include "engine/markup.hpp"
#include "engine/render.hpp"
#include "journal/settings.hpp"
#include "platform/draw.hpp"
#include "screens/knopka.hpp"
#include "sprites.hpp"

namespace tarot {
namespace {
constexpr double switch_y = 300, text_y = 400;

// The switch's label says the setting as it stands.
std::string switch_label() {
    return ts_halign(1) + small_label(journal_text::perevernutye_karty) + ts_line(6) + ts_font(f_melkiy) +
           (perevernutye_karty ? journal_text::vklyucheny : journal_text::vyklyucheny);
}
}  // namespace

void _nastroyki::fields(platform::field_writer& out) const {
    out("perevernutye_karty", perevernutye_karty ? 1 : 0);
}

void _nastroyki::on_update() {
    poll_settings();
    if (auto* k = platform::rt().find<_knopka>()) k->label = switch_label();  // the screen's one control
}

void _nastroyki::on_draw() {
    platform::draw_sprite(spr_fon, 0, 0, 0);
    draw_text_special(360, 20, title_markup(journal_text::nastroyki), 1, 0, f_label);
    draw_text_special(50, text_y, journal_text::reversed_cards_explained(), 0, 0, f_norm, 620);
}

void _nastroyki::on_key_release(int key) {
    if (key == platform::key_back) platform::rt().goto_screen("r_main");
}

void place_nastroyki_controls() {
    make_choice("", 360, switch_y, 620, 110, [] { set_perevernutye_karty(!perevernutye_karty); })->label =
        switch_label();
}

}  // namespace tarot
