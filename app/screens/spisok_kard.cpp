// The card picker: the grid of the reading's deck, dragged vertically; a tap on a face-down card places it
// in the slot that opened the picker and grows an enlarged copy; the next release closes the picker.
#include "screens/spisok_kard.hpp"

#include "content/content.hpp"
#include "content/deck.hpp"
#include "engine/markup.hpp"
#include "engine/render.hpp"
#include "globals.hpp"
#include "platform/draw.hpp"
#include "platform/motion.hpp"
#include "screens/card_face.hpp"
#include "screens/grid.hpp"
#include "screens/rasklad.hpp"
#include "screens/screens.hpp"
#include "screens/spoken.hpp"
#include "sprites.hpp"

#include <algorithm>

namespace tarot {
namespace {

constexpr double grid_x = 100, grid_y = 360;
constexpr double back_scale = 0.6, face_scale = 0.14;
constexpr double copy_step = 0.05, copy_max = 0.6, copy_ready = 0.5;

int used(int card_number) {
    if (!list2 || card_number < 0 || card_number >= static_cast<int>(list2->size())) return 0;
    return (*list2)[static_cast<std::size_t>(card_number)];
}

}  // namespace

void prepare_spisok_kard() {
    auto& gfx = platform::rt().gfx();
    gfx.prepare_sprite(spr_rubashka, 0, back_scale);
    for (int n = 0; n < card_count; ++n) gfx.prepare_sprite(spr_carts, n, face_scale);
}

// ---------------------------------------------------------------- picker

void _spisok_kard::on_create() {
    depth = depth::picker;
    covers_canvas = true;  // its background hides the spread screen
    auto& r = platform::rt();
    r.create<_shapka>(0, 0);
    if (auto* c = r.find<_contr_rasklad>()) c->vibor_karti = 1;
    if (!list) return;  // no deck before the first shuffle
    grid::each_place(grid_x, grid_y, offx, offy, [&r](int n, double x, double y) {
        auto* k = r.create<_kards>(x, y);
        k->nmb = (*list)[static_cast<std::size_t>(n)];
        k->pokazat = used(k->nmb);
    });
}

void _spisok_kard::on_update() { grid::follow_pointer<_kards>(pr, myy, swipe, sdvigy); }

void _spisok_kard::on_draw() { platform::draw_sprite(spr_fon, 0, 0, 0); }

// ---------------------------------------------------------------- card

void _kards::fields(platform::field_writer& out) const {
    out("nmb", nmb);
    out("pokazat", pokazat);
    grid::card::fields(out);
    out("vibrali", vibrali);
    out("scl", scl);
}

void _kards::on_create() {
    depth = depth::picker_card;
    mask_index = spr_rubashka;
    image_xscale = image_yscale = back_scale;
    grid::card::on_create();
}

void _kards::on_update() {
    y = grid::within_range(y, starty);
    pokazat = used(nmb);
    if (vibrali == 1 && scl < copy_max)
        scl = platform::reduced_motion() ? copy_max : std::min(scl + copy_step, copy_max);
}

void _kards::on_tap() {
    auto& r = platform::rt();
    const auto* picker = r.find<_spisok_kard>();
    if (ogranichenie_vibora != 0 || !picker || picker->swipe != 0 || pokazat != 0) return;
    if (list2 && nmb >= 0 && nmb < static_cast<int>(list2->size())) (*list2)[static_cast<std::size_t>(nmb)] = 1;
    // The slot may have ended since it opened the picker; a dead slot is never written through.
    if (auto* slot = r.resolve<_posadka>(id_posadki)) {
        slot->card = nmb;
        slot->perevernuta = perevernuta(nmb) ? 1 : 0;
        r.announce(position_label(slot->nmb + 1, slot->card, slot->perevernuta == 1));
    }
    ogranichenie_vibora = 1;
    vibrali = 1;
    depth = depth::picked_card;
}

void _kards::on_release() {
    if (vibrali != 1 || scl <= copy_ready) return;
    auto& r = platform::rt();
    auto* c = r.find<_contr_rasklad>();
    if (c) {
        c->all_filled_test();
        c->vibor_karti = 0;
    }
    r.destroy_all<_spisok_kard>();
    r.destroy_all<_shapka>();
    znach_nachalo.clear();
    r.destroy_all<_kards>();
}

void _kards::on_draw() {
    if (pokazat == 0)
        platform::draw_sprite_ext(spr_rubashka, 0, x, y, back_scale, back_scale);
    else
        platform::draw_sprite_ext(spr_carts, nmb, x, y, face_scale, face_scale);
    if (vibrali == 1) draw_card_face(nmb, 360, 640, scl, perevernuta(nmb));
}

// ---------------------------------------------------------------- header

void _shapka::on_create() { depth = depth::picker_header; }

void _shapka::on_draw() {
    platform::draw_sprite(spr_shapka, 0, 0, 0);
    draw_text_special(360, 30, znach_nachalo, 1, 0, f_norm);
}

// ---------------------------------------------------------------- what a screen reader hears

// A card of the deck is named only once it is face up: the picker must not give the reading away.
void _kards::describe(platform::semantics& out) const {
    // The pick, grown over the grid, waits for a touch anywhere to be laid.
    if (vibrali == 1) {
        out.button("Положить карту", 0, 0, 720, 1280);
        return;
    }
    if (ogranichenie_vibora != 0) return;  // under the pick, no card takes a tap
    out.button(
        pokazat == 0 ? std::string(karta_rubashkoy) : std::string(card_plain_name(nmb)) + ", уже в раскладе",
        *this);
}

void _shapka::describe(platform::semantics& out) const { out.title(ts_spoken(znach_nachalo)); }

}  // namespace tarot
