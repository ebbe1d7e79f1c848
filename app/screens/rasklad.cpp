// The spread screen: slots, title, hint or interpretation list, and Back closing the innermost layer.
#include "screens/rasklad.hpp"

#include "content/content.hpp"
#include "engine/markup.hpp"
#include "engine/render.hpp"
#include "globals.hpp"
#include "journal/app_journal.hpp"
#include "platform/ads.hpp"
#include "platform/clock.hpp"
#include "platform/draw.hpp"
#include "screens/card_face.hpp"
#include "screens/opisanie_karti.hpp"
#include "screens/podtverzhdenie.hpp"
#include "screens/screens.hpp"
#include "screens/spisok_kard.hpp"
#include "screens/spoken.hpp"
#include "screens/zametka.hpp"
#include "sprites.hpp"

namespace tarot {

// ---------------------------------------------------------------- controller

void _contr_rasklad::fields(platform::field_writer& out) const {
    out("vsekarti", vsekarti);
    out("vibor_karti", vibor_karti);
    out("vibrano", vibrano);
}

void _contr_rasklad::on_create() {
    ts_init();
    // A pick in the card picker sets this global to 1, which blocks further picks. It is cleared
    // here so that a new reading does not inherit the block.
    ogranichenie_vibora = 0;
    vsekarti = vibrano = vibor_karti = 0;
    chosen = find_spread(rasklad);
    if (!chosen) return;  // an unknown spread: title and hint only, and Back leaves
    int k = 0;
    for (const spread_position& p : chosen->positions) {
        auto* slot = platform::rt().create<_posadka>(p.x, p.y);
        // nmb is the index into chosen->positions. The reversed marks, the saved cards and the
        // picker's header all find a slot's position through it, so it must follow the table's
        // order.
        slot->nmb = k;
        slot->scl = chosen->slot_scale;
        slot->image_xscale = slot->image_yscale = slot->scl;
        ++k;
    }
    // No card lies yet, so these lines carry no reversed marks. all_filled_test builds them again
    // once the spread is whole, and until then on_draw shows the hint in their place.
    list_lines_ = interpretation_lines(*chosen);
}

void _contr_rasklad::on_draw() { draw_reading_page(vibranniy_rasklad, chosen, list_lines_, vsekarti == 1); }

// Run whenever the picker closes, by a release on the picked card or by Back. It counts from 0 on
// each call, because vibrano is put back to 0 at the end: with two of three slots filled, 2 == 3
// fails and nothing changes.
void _contr_rasklad::all_filled_test() {
    auto& r = platform::rt();
    for (int i = 0; auto* slot = r.nth<_posadka>(i); ++i)
        if (slot->card != -1) ++vibrano;
    // The test of vsekarti lets the reading be completed and saved once per visit to the screen.
    // With no slots at all 0 == 0 also holds, which is why chosen is tested again inside.
    if (vibrano == r.count<_posadka>() && vsekarti == 0) {
        vsekarti = 1;
        if (chosen) {
            std::vector<bool> reversed(chosen->positions.size());
            // Cards are matched to positions through nmb, not through i, so the order in which the
            // runtime lists the slots does not matter.
            for (int i = 0; auto* slot = r.nth<_posadka>(i); ++i)
                if (slot->nmb >= 0 && slot->nmb < static_cast<int>(reversed.size()))
                    reversed[static_cast<std::size_t>(slot->nmb)] = slot->perevernuta == 1;
            list_lines_ = interpretation_lines(*chosen, reversed);
            save_reading();
        }
    }
    vibrano = 0;
}

// The reading is kept the moment it is whole: its time, its spread, and each position's card in order,
// turned or not.
// The journal's own thread does the writing in a window, so this frame only hands it over.
void _contr_rasklad::save_reading() const {
    journal::entry e;
    const platform::wall_time now = platform::now();
    e.utc_ms = now.utc_ms;
    e.offset_min = now.offset_min;
    e.spread_id = rasklad;
    e.title_markup = vibranniy_rasklad;
    e.title = menu_label_plain(vibranniy_rasklad);
    // Sized before the loop because at() does not grow the vector: an nmb outside the positions
    // would throw. The caller has already counted every slot as filled, so no card of -1 is
    // written here.
    e.cards.resize(chosen->positions.size());
    for (int i = 0; const auto* slot = platform::rt().nth<_posadka>(i); ++i)
        e.cards.at(static_cast<std::size_t>(slot->nmb)) = {slot->card, slot->perevernuta == 1};
    // The id is kept in a global so that a note typed later can be attached to this same entry.
    saved_reading_id = the_journal().save(std::move(e)).id;
}

void _contr_rasklad::on_key_release(int key) {
    if (key != platform::key_back) return;
    auto& r = platform::rt();
    if (r.exists<_zametka>() || r.exists<_podtverzhdenie>()) return;  // they close themselves on the same key
    // Layers are tried from the innermost outwards and each one ends the handling, so one Back
    // closes one layer and leaves the screen only when none is open.
    if (close_description()) return;
    if (r.exists<_spisok_kard>()) {
        // Without this reset the empty slots would refuse taps after the picker is gone, since
        // on_tap requires 0.
        vibor_karti = 0;
        r.destroy_all<_spisok_kard>();
        r.destroy_all<_kards>();
        r.destroy_all<_shapka>();
        znach_nachalo.clear();
        // A tap in the picker writes the card into its slot at once, before the enlarged copy is
        // dismissed. Back may therefore close the picker just after the last slot was filled, and
        // the completed reading must be noticed here too.
        all_filled_test();
    } else if (fr_vibor == 0) {
        platform::ads& ad = platform::advertising();
        if (ad.interstitial_ready()) ad.show_interstitial();
        r.goto_screen("r_main");
    }
}

// ---------------------------------------------------------------- slot

void _posadka::fields(platform::field_writer& out) const {
    out("nmb", nmb);
    out("card", card);
    out("perevernuta", perevernuta);
    out("scl", scl);
    out("spr", spr);
}

void _posadka::on_create() {
    depth = depth::slot;
    mask_index = spr;
    // This global names the slot that opened the picker. It is emptied with each new slot, so no
    // reference from an earlier reading remains.
    id_posadki = {};
}

void _posadka::on_tap() {
    auto& r = platform::rt();
    if (r.exists<_spisok_kard>() || r.exists<_opisanie_karti>() || r.exists<_zametka>()) return;
    auto* c = r.find<_contr_rasklad>();
    if (card == -1) {
        // An empty slot needs the controller and a known spread, because the meaning below is read
        // from the spread's table; a nonzero vibor_karti means a pick is already under way.
        if (!c || c->vibor_karti != 0 || !c->chosen) return;
        r.create<_spisok_kard>(0, 0);
        // The picker has no link of its own to the slot: the tapped card reaches it through this
        // reference. Clearing ogranichenie_vibora then allows one pick for this opening.
        id_posadki = this;
        ogranichenie_vibora = 0;
        // The position's meaning is an index into znach, the same one interpretation_lines uses,
        // so the picker's header and the finished list name the position alike.
        const auto meaning = static_cast<std::size_t>(c->chosen->positions[static_cast<std::size_t>(nmb)].meaning);
        znach_nachalo = viberi_kartu + znach[meaning];
    } else {
        open_description(card, perevernuta == 1 ? description_of::reversed_card : description_of::laid_card);
    }
}

void _posadka::on_draw() {
    const auto* c = platform::rt().find<_contr_rasklad>();
    // The scale 0.25 stands in when there is no controller or no known spread. Numbers are shown
    // from one, so nmb 0 is drawn as 1.
    draw_slot(x, y, spr, scl, c && c->chosen ? c->chosen->face_scale : 0.25, card, perevernuta == 1, nmb + 1);
}

// ---------------------------------------------------------------- the reading's drawing

std::vector<std::string> interpretation_lines(const spread& s, const std::vector<bool>& reversed) {
    std::vector<std::string> lines;
    std::size_t k = 0;
    // The number in gold without outline, then the meaning with its own outline.
    for (const spread_position& p : s.positions) {
        lines.push_back(ts_colour(color_gold) + std::to_string(k + 1) + ") " +
                        znach[static_cast<std::size_t>(p.meaning)]);
        // reversed may be shorter than the positions, or empty as by default; positions beyond its
        // end get no mark. With {false, true} and three positions, only the line starting "2) " is
        // marked.
        if (k < reversed.size() && reversed[k]) lines.back() += " " + pometka_perevernuta;
        ++k;
    }
    return lines;
}

void draw_reading_page(const std::string& title, const spread* s, const std::vector<std::string>& lines,
                       bool complete) {
    platform::draw_sprite(spr_fon, 0, 0, 0);
    draw_text_special(360, 20, title, 1, 0, f_label);
    // The negative horizontal scale mirrors the ornament.
    platform::draw_sprite_ext(spr_venzel, 0, 360, 800, -1, 1);
    // An unknown spread takes this branch even when complete, so s can be dereferenced below.
    if (!complete || !s) {
        draw_text_special(30, 850, nijniy_text, 0, 0, f_label, 660);
        return;
    }
    draw_text_special(360, 850, tolkovanie_rasklada, 1, 0, f_label, 660);
    // Bounded by both lengths, as the caller passes the lines separately from the spread; each
    // line's height on the page comes from its position's line_y.
    for (std::size_t k = 0; k < lines.size() && k < s->positions.size(); ++k)
        draw_text_special(30, s->positions[k].line_y, lines[k], 0, 0, f_label, 660);
}

void draw_slot(double x, double y, int frame_sprite, double scl, double face_scale, int card, bool reversed,
               int number) {
    // Later calls cover earlier ones: the frame, then the card, then the number, which must stay
    // readable on top.
    platform::draw_sprite_ext(frame_sprite, 0, x, y, scl, scl);
    if (card != -1) draw_card_face(card, x, y, face_scale, reversed);
    draw_position_number(x, y, number, card != -1);
}

void draw_position_number(double x, double y, int number, bool on_card) {
    // Gold over card art can vanish into it (the wheel's hub, a gold robe): on a card it sits on a dark
    // badge.
    if (on_card) platform::draw_sprite(spr_badge, 0, x, y);
    // Font, alignment, colour and alpha are shared drawing state; unless restored, the 0.8 alpha
    // would carry over into whatever is drawn next.
    const platform::draw_state saved = platform::state();
    platform::draw_set_font(f_posadka);
    platform::draw_set_halign(1);
    platform::draw_set_valign(1);
    platform::draw_set_colour(color_gold);
    platform::draw_set_alpha(0.8);
    platform::draw_text(x, y, std::to_string(number));
    platform::state() = saved;
}

// ---------------------------------------------------------------- what a screen reader hears

void _contr_rasklad::describe(platform::semantics& out) const {
    out.title(ts_spoken(vibranniy_rasklad));
    // The same choice as in draw_reading_page, so what is heard matches what is seen: the hint
    // until the spread is whole, then the list.
    if (vsekarti != 1 || !chosen) {
        out.text(ts_spoken(nijniy_text));
        return;
    }
    out.heading(ts_spoken(tolkovanie_rasklada));
    for (const std::string& line : list_lines_) out.text(ts_spoken(line));
}

// A face-down pick is never named before it is laid: an empty slot says only that it is empty.
void _posadka::describe(platform::semantics& out) const {
    out.button(position_label(nmb + 1, card, perevernuta == 1), *this);
}

}  // namespace tarot
