// The gallery: the cards in card-number order, dragged up by at most 920 pixels; a description opened from
// it hides and freezes the grid until Back closes it.
#include "screens/galereya.hpp"

#include "content/content.hpp"
#include "content/deck.hpp"
#include "platform/draw.hpp"
#include "screens/opisanie_karti.hpp"
#include "screens/screens.hpp"
#include "screens/spoken.hpp"
#include "sprites.hpp"

namespace tarot {
namespace {

constexpr double grid_x = 100, grid_y = 180;

bool description_open() { return platform::rt().exists<_opisanie_karti>(); }

}  // namespace

void prepare_galereya() {
    for (int n = 0; n < card_count; ++n)
        platform::rt().gfx().prepare_sprite(spr_carts, n, _galereya_karti::picture_scale);
}

// ---------------------------------------------------------------- controller

void _galereya_contr::on_create() {
    // The gallery only needs the ordered list; the shuffle also starts a fresh deck for the next reading.
    scr_tosovka();
    grid::each_place(grid_x, grid_y, offx, offy, [](int n, double x, double y) {
        platform::rt().create<_galereya_karti>(x, y)->nmb = (*list3)[static_cast<std::size_t>(n)];
    });
}

void _galereya_contr::on_update() {
    if (!description_open()) grid::follow_pointer<_galereya_karti>(pr, myy, swipe, sdvigy);
}

void _galereya_contr::on_draw() { platform::draw_sprite(spr_fon, 0, 0, 0); }

void _galereya_contr::on_key_release(int key) {
    if (key != platform::key_back) return;
    if (!close_description()) platform::rt().goto_screen("r_main");
}

// ---------------------------------------------------------------- card

void _galereya_karti::fields(platform::field_writer& out) const {
    out("nmb", nmb);
    out("scl", scl);
    grid::card::fields(out);
}

void _galereya_karti::on_create() {
    depth = depth::slot;
    sprite_index = spr_carts;
    image_xscale = image_yscale = scl;
    grid::card::on_create();
}

void _galereya_karti::on_update() {
    image_index = nmb;
    y = grid::within_range(y, starty);
}

void _galereya_karti::on_tap() {
    const auto* c = platform::rt().find<_galereya_contr>();
    if (!c || c->swipe != 0 || description_open()) return;
    open_description(nmb, description_of::gallery_card);
}

void _galereya_karti::on_draw() {
    if (!description_open()) platform::draw_sprite_ext(spr_carts, nmb, x, y, scl, scl);
}

// ---------------------------------------------------------------- what a screen reader hears

void _galereya_contr::describe(platform::semantics& out) const {
    if (!description_open() && menu_text.size() > 2) out.title(menu_label_plain(menu_text[2]));
}

void _galereya_karti::describe(platform::semantics& out) const {
    if (!description_open()) out.button(card_plain_name(nmb), *this);
}

}  // namespace tarot
