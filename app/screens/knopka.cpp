// The journal's controls: drawn and tapped only while shown, so that one under an open layer neither
// shows through it nor takes the layer's taps.
#include "screens/knopka.hpp"

#include "engine/markup.hpp"
#include "engine/render.hpp"
#include "globals.hpp"
#include "platform/draw.hpp"
#include "platform/motion.hpp"
#include "screens/opisanie_karti.hpp"
#include "screens/podtverzhdenie.hpp"
#include "screens/screens.hpp"
#include "screens/spisok_kard.hpp"
#include "screens/spoken.hpp"
#include "screens/zametka.hpp"
#include "sprites.hpp"

#include <iterator>

namespace tarot {
namespace {

constexpr double label_dy = 60;  // from the medallion's centre to the middle of its label

}  // namespace

void draw_panel(double x1, double y1, double x2, double y2) {
    const platform::draw_state saved = platform::state();
    platform::draw_set_colour(panel_colour);
    platform::draw_set_alpha(1);
    platform::draw_rectangle(x1, y1, x2, y2);
    platform::draw_set_colour(color_gold);
    platform::draw_line_width(x1, y1, x2, y1, 2.5);
    platform::draw_line_width(x1, y2, x2, y2, 2.5);
    platform::draw_line_width(x1, y1, x1, y2, 2.5);
    platform::draw_line_width(x2, y1, x2, y2, 2.5);
    platform::draw_set_alpha(0.5);
    platform::draw_line_width(x1 + 6, y1 + 6, x2 - 6, y1 + 6, 1);
    platform::draw_line_width(x1 + 6, y2 - 6, x2 - 6, y2 - 6, 1);
    platform::draw_line_width(x1 + 6, y1 + 6, x1 + 6, y2 - 6, 1);
    platform::draw_line_width(x2 - 6, y1 + 6, x2 - 6, y2 - 6, 1);
    platform::state() = saved;
}

void _knopka::fields(platform::field_writer& out) const {
    out("label", label);
    out("icon", icon);
    out("shown", shown() ? 1 : 0);
    if (tab) out("active", active && active() ? 1 : 0);
}

void _knopka::on_create() { depth = depth::knopka; }

bool _knopka::contains(double px, double py) const {
    return px >= x - left && px <= x + right && py >= y - top && py <= y + bottom;
}

void _knopka::on_tap() {
    if (shown() && act) act();
}

void _knopka::on_draw() {
    if (!shown()) return;
    if (tab) {
        // The view shown in full gold and underlined, the other one faint.
        const bool on = active && active();
        const platform::draw_state saved = platform::state();
        platform::draw_set_alpha(on ? 1 : 0.45);
        draw_text_special(x, y, label, 1, 1, f_label);
        if (on) {
            platform::draw_set_colour(color_gold);
            platform::draw_line_width(x - 70, y + 28, x + 70, y + 28, 2);
        }
        platform::state() = saved;
        return;
    }
    if (icon < 0) {
        draw_panel(x - left, y - top, x + right, y + bottom);
        draw_text_special(x, y, label, 1, 1, f_label);
        return;
    }
    if (glow && glow()) draw_glow();
    platform::draw_sprite(spr_znachki, icon, x, y);
    draw_text_special(x, y + label_dy, label, 1, 1, f_melkiy);
}

// A larger gold copy of the icon behind it, breathing over two seconds in eight steps: four frames a
// second change, and the unchanged frames between them are never drawn. After a few breaths it holds
// still, so that a menu left open comes to rest. Still throughout without ambient motion.
void _knopka::draw_glow() {
    constexpr double breath[] = {0.22, 0.32, 0.42, 0.5, 0.54, 0.5, 0.42, 0.32};
    constexpr std::size_t breaths = 3 * std::size(breath);
    const double now = platform::rt().gfx().now_ms();
    if (glow_since < 0) glow_since = now;
    const auto step = static_cast<std::size_t>((now - glow_since) / 250);
    const double alpha = platform::ambient_motion() && step < breaths ? breath[step % std::size(breath)] : 0.42;
    platform::draw_sprite_ext(spr_znachki, icon, x, y, knopka_glow_scale, knopka_glow_scale, color_gold, alpha);
}

_knopka* make_knopka(knopka_icon icon, const std::string& label, knopka_place at, std::function<void()> act) {
    auto* k = platform::rt().create<_knopka>(at.x, at.y);
    k->icon = static_cast<int>(icon);
    k->label = small_label(label);
    k->act = std::move(act);
    return k;
}

_knopka* make_choice(const std::string& label, double x, double y, double w, double h, std::function<void()> act) {
    auto* k = platform::rt().create<_knopka>(x, y);
    k->label = small_label(label);
    k->left = k->right = w / 2;
    k->top = k->bottom = h / 2;
    k->act = std::move(act);
    return k;
}

const reading_places& reading_places_for(std::string_view spread_id) {
    // Below a row of slots at y 360 (and a single one there); beside the top or bottom slot where the
    // slots fill the middle.
    static const reading_places under_the_row{{150, 640}, {360, 640}, {570, 640}, 90, {60, 565, 660, 770}};
    static const std::pair<std::string_view, reading_places> beside[] = {
        {"analiz", {{140, 200}, {580, 200}, {580, 660}, 90, {20, 560, 272, 770}}},
        {"piramida", {{130, 250}, {590, 250}, {590, 110}, 90, {20, 75, 242, 405}}},
        {"ciganskiy", {{75, 660}, {580, 660}, {215, 660}, 56, {20, 560, 272, 770}}},
    };
    for (const auto& [id, places] : beside)
        if (id == spread_id) return places;
    return under_the_row;
}

bool no_layer_open() {
    const auto& r = platform::rt();
    return !r.exists<_opisanie_karti>() && !r.exists<_spisok_kard>() && !r.exists<_zametka>() &&
           !r.exists<_podtverzhdenie>();
}

std::string small_label(const std::string& text) { return ts_outline(1, 0) + ts_colour(color_gold) + text; }

void _knopka::describe(platform::semantics& out) const {
    if (!shown()) return;
    std::string spoken = ts_spoken(label);
    if (tab && active && active()) spoken += ", выбрано";
    out.button(std::move(spoken), x - left, y - top, x + right, y + bottom);
}

}  // namespace tarot
