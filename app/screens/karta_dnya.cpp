// Today's card: drawn large, with its name, the day and a few sentences for it; the card and ПОДРОБНЕЕ
// open its description.
#include "screens/karta_dnya.hpp"

#include "content/content.hpp"
#include "content/journal_texts.hpp"
#include "engine/markup.hpp"
#include "engine/render.hpp"
#include "globals.hpp"
#include "journal/day_card.hpp"
#include "platform/draw.hpp"
#include "screens/card_face.hpp"
#include "screens/knopka.hpp"
#include "screens/opisanie_karti.hpp"
#include "screens/podelitsya.hpp"
#include "sprites.hpp"

namespace tarot {
namespace {

constexpr double card_y = 420, card_scale = 0.4;  // 336 x 572, from y 134 to 706
// The name starts 24 pixels below the card's lower edge: 730 against 420 + 286 = 706.
constexpr double name_y = 730, date_y = 78, text_y = 800, text_width = 620;

bool description_open() { return platform::rt().exists<_opisanie_karti>(); }

// Shared by a tap on the card and by ПОДРОБНЕЕ. It does nothing while the card is still -1 or a
// description is already open, so a second one is never stacked on the first.
void open_day_card() {
    if (const auto* c = platform::rt().find<_karta_dnya>(); c && c->card >= 0 && !description_open())
        open_description(c->card, description_of::gallery_card);
}

}  // namespace

void _karta_dnya::fields(platform::field_writer& out) const { out("card", card); }

void _karta_dnya::on_create() {
    sprite_index = spr_carts;  // the card's shape takes the tap that opens its description
    image_xscale = image_yscale = card_scale;
    x = 360;
    y = card_y;
    // Run once here so that a card already known is in place before the first draw; otherwise card
    // stays -1 and later updates ask again.
    on_update();
}

void _karta_dnya::on_update() {
    day_card d;
    if (karta_dnya_iz_dnevnika && !karta_dnya_iz_dnevnika->cards.empty()) {
        const journal::entry& e = *karta_dnya_iz_dnevnika;
        d = {"", e.cards[0].card, e.utc_ms, e.offset_min, true};
    } else {
        check_karta_dnya(platform::now());
        d = karta_dnya();
    }
    // The range check must precede the lookup in tekst_dnya below. An unchanged card also ends
    // here, so the texts are built once per card and not on every update.
    if (d.card < 0 || d.card >= static_cast<int>(tekst_dnya.size()) || d.card == card) return;
    card = d.card;
    image_index = card;
    when_ = {d.utc_ms, d.offset_min};
    const std::string when = journal_text::local_date(d.utc_ms, d.offset_min);
    // Keeps what stands before the first comma; without a comma, find gives npos and substr keeps
    // the whole string.
    date_ = small_label(when.substr(0, when.find(',')));
    text_ = ts_font(f_norm) + ts_colour(ivory) + tekst_dnya[static_cast<std::size_t>(card)];
    // Only today's card counts as looked at, not one reopened from the journal.
    if (!karta_dnya_iz_dnevnika) karta_dnya_looked_at();
}

void _karta_dnya::on_draw() { draw_page(); }

// Draws both the screen and the shared picture, so the two stay alike. The controls are objects of
// their own and are not part of it.
void _karta_dnya::draw_page() const {
    platform::draw_sprite(spr_fon, 0, 0, 0);
    draw_text_special(360, 20, title_markup(journal_text::karta_dnya), 1, 0, f_label);
    // Also guards the card_name index below against -1.
    if (card < 0) return;
    draw_text_special(360, date_y, date_, 1, 0, f_melkiy);
    draw_card_face(card, 360, card_y, card_scale, false);
    draw_text_special(360, name_y, card_name[static_cast<std::size_t>(card)], 1, 0, f_norm);
    draw_text_special(50, text_y, text_, 0, 0, f_norm, text_width);
}

void _karta_dnya::on_tap() {
    if (no_layer_open()) open_day_card();
}

void _karta_dnya::on_key_release(int key) {
    if (key != platform::key_back) return;
    auto& r = platform::rt();
    // Back closes an open description first and leaves the screen only when there was none.
    if (!close_description()) {
        r.goto_screen(karta_dnya_iz_dnevnika ? "r_dnevnik" : "r_main");
        // Cleared only after the destination was chosen from it; left set, it would make the top
        // menu's next visit show the old day.
        karta_dnya_iz_dnevnika.reset();
    }
}

void place_karta_dnya_controls() {
    // The frame spans x 100 to 400, clear of the ПОДЕЛИТЬСЯ tap box, which starts at 600 - 90 =
    // 510.
    make_choice(journal_text::podrobnee, 250, 1190, 300, 96, open_day_card)->shown = no_layer_open;
    make_knopka(knopka_icon::podelitsya, journal_text::podelitsya, place::karta_dnya_podelitsya, [] {
        if (const auto* c = platform::rt().find<_karta_dnya>(); c && c->card >= 0) c->share();
    })->shown = [] {
        const auto* c = platform::rt().find<_karta_dnya>();
        return c && c->card >= 0 && no_layer_open();
    };
}

void _karta_dnya::share() const {
    // Passes the time of the day's card, not the moment of sharing.
    share_canvas(journal_text::karta_dnya + std::string(" ") + card_plain_name(card), when_,
                 [this] { draw_page(); });
}

// ---------------------------------------------------------------- what a screen reader hears

void _karta_dnya::describe(platform::semantics& out) const {
    if (description_open()) return;
    out.title(journal_text::karta_dnya);
    if (card < 0) return;
    out.text(ts_spoken(date_));
    out.button(card_plain_name(card), *this);
    out.text(ts_spoken(text_));
}

}  // namespace tarot
