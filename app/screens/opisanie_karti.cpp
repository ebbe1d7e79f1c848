// The card description viewer: the card's name, small picture, ornament and four-section text in one
// column dragged vertically; a tap on the picture enlarges the card until the next touch ends.
#include "screens/opisanie_karti.hpp"

#include "content/content.hpp"
#include "content/deck.hpp"
#include "engine/layout.hpp"
#include "engine/markup.hpp"
#include "engine/render.hpp"
#include "globals.hpp"
#include "platform/draw.hpp"
#include "screens/card_face.hpp"
#include "screens/screens.hpp"
#include "screens/spoken.hpp"
#include "sprites.hpp"

#include <cmath>

namespace tarot {
namespace {

constexpr double rest_y = 360;          // the column's y at opening, and its lowest place
constexpr double swipe_threshold = 10;  // pixels a press may move and still be a tap
constexpr double enlarged_scale = 0.7;
// The runtime runs timers after input, so the opening tap's frame counts too: two frames put the text
// in the frame after the one that first shows the viewer.
constexpr int text_delay = 2;

// The storage op_karti_txt points to while a text is laid out. One viewer is open at a time, so one
// layout is enough; replacing or ending it always goes through release_text first.
formatted_text laid_out;

void release_text() {
    if (!op_karti_txt) return;
    text_format_destroy(*op_karti_txt);
    op_karti_txt = nullptr;
}

// The entry of a content table for the shown card; empty for a number outside the table.
const std::string& for_shown_card(const std::vector<std::string>& table) {
    static const std::string none;
    return nmb_karti >= 0 && nmb_karti < static_cast<int>(table.size())
               ? table[static_cast<std::size_t>(nmb_karti)]
               : none;
}

}  // namespace

// ---------------------------------------------------------------- backdrop

void _opisanie_karti::on_create() {
    depth = depth::viewer_backdrop;
    covers_canvas = true;  // its background hides the screen beneath
    // Whatever an earlier opening laid out is gone before this one can draw anything.
    release_text();
    fr_vibor = 1;
    platform::rt().create<_pokaz_karti>(360, rest_y);
    nmb_karti = 0;
}

void _opisanie_karti::on_draw() { platform::draw_sprite(spr_fon, 0, 0, 0); }

void _opisanie_karti::on_key_release(int key) {
    if (key != platform::key_back) return;
    fr_vibor = 0;
    release_text();
}

void _opisanie_karti::on_destroy() {
    fr_vibor = 0;
    release_text();
    // The content never outlives its backdrop: the screen beneath takes taps again once this is gone.
    platform::rt().destroy_all<_pokaz_karti>();
}

void draw_darkening() {
    const platform::colour before = platform::draw_get_colour();
    platform::draw_set_colour(0);
    platform::draw_set_alpha(0.6);
    platform::draw_rectangle(0, 0, 720, 1280);
    platform::draw_set_alpha(1);
    platform::draw_set_colour(before);
}

namespace {
description_of shown_text = description_of::laid_card;

// The sections the viewer reads for the shown card, in their order.
std::string shown_markup() {
    std::string text = for_shown_card(card);
    if (shown_text == description_of::reversed_card)
        text = for_shown_card(perevernutaya_karta) + ts_line(20) + text;
    else if (shown_text == description_of::gallery_card && perevernutye_karty)
        text += ts_line(20) + for_shown_card(perevernutaya_karta);
    return text;
}

}  // namespace

bool close_description() {
    auto& r = platform::rt();
    if (!r.exists<_opisanie_karti>()) return false;
    r.destroy_all<_pokaz_karti>();
    r.destroy_all<_opisanie_karti>();  // its end sets fr_vibor back to 0
    return true;
}

void open_description(int card_number, description_of what) {
    platform::rt().create<_opisanie_karti>(0, 0);
    nmb_karti = card_number;
    karta_perevernuta = what == description_of::reversed_card ? 1 : 0;
    shown_text = what;
}

// ---------------------------------------------------------------- content

void _pokaz_karti::fields(platform::field_writer& out) const {
    out("scl", scl);
    out("pr", pr);
    out("yy", yy);
    out("swipe", swipe);
    out("myy", myy);
    out("prr", prr);
    out("prr_prov", prr_prov);
}

void _pokaz_karti::on_create() {
    depth = depth::viewer;
    sprite_index = spr_carts;  // the small picture, and the shape a tap must hit
    image_xscale = image_yscale = scl;
    set_timer(0, text_delay);
}

void _pokaz_karti::on_timer(int index) {
    if (index != 0) return;
    release_text();
    const platform::draw_state saved = platform::state();  // the layout leaves its last font set
    laid_out = text_format(ts_colour(color_gold) + shown_markup(), f_big, page_text_width);
    platform::state() = saved;
    op_karti_txt = &laid_out;
}

void _pokaz_karti::on_press() {
    if (prr == 1) return;
    pr = 1;
    yy = platform::rt().pointer_y();
}

void _pokaz_karti::on_update() {
    const double pointer = platform::rt().pointer_y();
    image_index = nmb_karti;
    // The enlarged picture is composed while the description is read, so that a tap shows it at once
    // rather than stretched from a smaller one.
    if (warmed != nmb_karti) {
        platform::rt().gfx().prepare_sprite(spr_carts, nmb_karti, enlarged_scale);
        warmed = nmb_karti;
    }
    if (pr == 1 && std::abs(pointer - yy) > swipe_threshold) swipe = 1;
    if (swipe == 1) y = myy + (pointer - yy);
    if (y > rest_y) y = rest_y;
}

void _pokaz_karti::on_tap() {
    if (swipe == 0) prr = 1;
}

void _pokaz_karti::on_release() {
    if (pr == 1) {
        pr = swipe = 0;
        myy = y;
    }
    if (prr == 1 && ++prr_prov == 2) prr = prr_prov = 0;
}

void _pokaz_karti::on_key_release(int key) {
    if (key == platform::key_back) prr = prr_prov = 0;
}

void _pokaz_karti::on_draw() {
    draw_darkening();
    draw_text_special(360, y - 350, for_shown_card(card_name), 1, 0, f_norm);
    draw_card_face(nmb_karti, 360, y, scl, karta_perevernuta == 1);
    platform::draw_sprite_ext(spr_venzel, 0, 360, y + 350, 1, -1, 16777215, 1);
    if (op_karti_txt) text_format_draw(30, y + 370, *op_karti_txt, 0, 0, f_big);
    if (prr == 1) draw_card_face(nmb_karti, 360, 640, enlarged_scale, karta_perevernuta == 1);
}

// ---------------------------------------------------------------- what a screen reader hears

void _pokaz_karti::describe(platform::semantics& out) const {
    std::string name = card_plain_name(nmb_karti);
    if (karta_perevernuta == 1) name += ", перевёрнутая";
    out.title(name);
    if (prr == 1) {
        out.button("Уменьшить карту", 0, 0, 720, 1280);  // the next touch anywhere ends the enlarged card
        return;
    }
    out.button("Увеличить карту", *this);
    if (op_karti_txt) describe_page(out, shown_markup());
}

}  // namespace tarot
