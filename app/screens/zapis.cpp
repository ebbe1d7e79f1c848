// A journal entry: the spread screen's drawing over the kept cards, the note and the deletion.
#include "screens/zapis.hpp"

#include "content/content.hpp"
#include "content/journal_texts.hpp"
#include "engine/markup.hpp"
#include "globals.hpp"
#include "journal/app_journal.hpp"
#include "platform/draw.hpp"
#include "screens/dnevnik.hpp"
#include "screens/knopka.hpp"
#include "screens/opisanie_karti.hpp"
#include "screens/podelitsya.hpp"
#include "screens/podtverzhdenie.hpp"
#include "screens/rasklad.hpp"
#include "screens/screens.hpp"
#include "screens/spoken.hpp"
#include "screens/zametka.hpp"
#include "sprites.hpp"

namespace tarot {
namespace {

// The editor calls this when it closes. An unchanged text returns at once, so opening and closing
// a note writes nothing to the journal. The open entry is updated along with the journal because
// sharing and reopening the note read it from there.
void keep_note(const std::string& text) {
    if (text == otkrytaya_zapis.note) return;
    otkrytaya_zapis.note = text;
    the_journal().set_note(otkrytaya_zapis.id, text);
}

// Runs once the question is answered with yes. The entry is emptied only after remove has used its
// id; the screen change comes last.
void delete_reading() {
    the_journal().remove(otkrytaya_zapis.id);
    otkrytaya_zapis = {};
    platform::rt().goto_screen("r_dnevnik");
}

}  // namespace

// ---------------------------------------------------------------- controller

void _zapis_contr::fields(platform::field_writer& out) const {
    out("id", otkrytaya_zapis.id);
    out("spread", otkrytaya_zapis.spread_id);
    out("note", otkrytaya_zapis.note);
    out("date", date_);
}

// Builds everything from otkrytaya_zapis, so the entry must be filled in before this screen is
// entered.
void _zapis_contr::on_create() {
    ts_init();
    chosen = find_spread(otkrytaya_zapis.spread_id);
    date_ = journal_text::local_date(otkrytaya_zapis.utc_ms, otkrytaya_zapis.offset_min);
    if (chosen) {
        std::vector<bool> reversed;
        // Stops at the shorter list: an entry with 2 cards for a spread of 3 positions makes 2
        // slots, and neither list is read past its end.
        for (std::size_t k = 0; k < chosen->positions.size() && k < otkrytaya_zapis.cards.size(); ++k) {
            const spread_position& p = chosen->positions[k];
            auto* slot = platform::rt().create<_zapis_posadka>(p.x, p.y);
            slot->nmb = static_cast<int>(k);
            slot->card = otkrytaya_zapis.cards[k].card;
            slot->perevernuta = otkrytaya_zapis.cards[k].reversed ? 1 : 0;
            reversed.push_back(otkrytaya_zapis.cards[k].reversed);
            // draw_slot gets scl; the object's own scale takes the same value so that the two stay
            // in step.
            slot->scl = slot->image_xscale = slot->image_yscale = chosen->slot_scale;
            slot->face = chosen->face_scale;
        }
        // Made once here; on_draw and describe both read this list, so the spoken lines are the
        // drawn ones.
        list_lines_ = interpretation_lines(*chosen, reversed);
    }
    auto quiet = [] { return no_layer_open(); };
    const reading_places& at = reading_places_for(otkrytaya_zapis.spread_id);
    auto* note = make_knopka(knopka_icon::zametka, journal_text::zametka, at.zametka,
                             [] { open_zametka(otkrytaya_zapis.note, keep_note); });
    // The entry is read at the tap, not when the button is made, so a note changed meanwhile goes
    // out with its new text.
    auto* share = make_knopka(knopka_icon::podelitsya, journal_text::podelitsya, at.podelitsya, [] {
        std::vector<laid> cards;
        for (const journal::laid_card& c : otkrytaya_zapis.cards) cards.push_back({c.card, c.reversed});
        share_reading({otkrytaya_zapis.title_markup,
                       otkrytaya_zapis.title,
                       otkrytaya_zapis.spread_id,
                       std::move(cards),
                       {otkrytaya_zapis.utc_ms, otkrytaya_zapis.offset_min},
                       otkrytaya_zapis.note});
    });
    auto* remove = make_knopka(knopka_icon::udalit, journal_text::udalit, at.udalit, [] {
        ask(journal_text::delete_question(), journal_text::udalit, journal_text::ostavit, delete_reading);
    });
    // All three buttons share one condition, that no layer is open, and one half-width from the
    // places of this spread.
    for (_knopka* k : {note, share, remove}) {
        k->shown = quiet;
        k->left = k->right = at.half_width;
    }
}

void _zapis_contr::on_draw() {
    draw_reading_page(otkrytaya_zapis.title_markup, chosen, list_lines_, true);
    // The date needs its own font, colour and alignment; the saved state is put back so that they
    // do not leak into what is drawn next.
    const platform::draw_state saved = platform::state();
    platform::draw_set_font(f_melkiy);
    platform::draw_set_colour(dim_ivory);
    platform::draw_set_halign(2);
    platform::draw_set_valign(0);
    platform::draw_text(690, 858, date_);
    platform::state() = saved;
}

void _zapis_contr::on_key_release(int key) {
    if (key != platform::key_back) return;
    auto& r = platform::rt();
    // One key release closes one layer: when a description was open, returning here keeps the same
    // key from also leaving the screen.
    if (close_description()) return;
    if (no_layer_open()) {
        r.goto_screen("r_dnevnik");
    }
    // The note and the confirmation close themselves on the same key.
}

// ---------------------------------------------------------------- slot

void _zapis_posadka::fields(platform::field_writer& out) const {
    out("nmb", nmb);
    out("card", card);
    out("scl", scl);
    out("perevernuta", perevernuta);
}

void _zapis_posadka::on_create() {
    depth = depth::slot;
    mask_index = spr_empty_slot;
}

void _zapis_posadka::on_tap() {
    // A card under an open layer must not react to a tap meant for that layer.
    if (no_layer_open())
        open_description(card, perevernuta == 1 ? description_of::reversed_card : description_of::laid_card);
}

void _zapis_posadka::on_draw() { draw_slot(x, y, spr_empty_slot, scl, face, card, perevernuta == 1, nmb + 1); }

// ---------------------------------------------------------------- what a screen reader hears

void _zapis_contr::describe(platform::semantics& out) const {
    out.title(ts_spoken(otkrytaya_zapis.title_markup));
    out.text(ts_spoken(date_));
    // Without a known spread there are no interpretation lines, so only the title and the date are
    // spoken.
    if (!chosen) return;
    out.heading(ts_spoken(tolkovanie_rasklada));
    for (const std::string& line : list_lines_) out.text(ts_spoken(line));
}

void _zapis_posadka::describe(platform::semantics& out) const {
    // nmb counts from 0 and the label from 1, as in on_draw: slot 0 is spoken as "Позиция 1".
    out.button(position_label(nmb + 1, card, perevernuta == 1), *this);
}

}  // namespace tarot
