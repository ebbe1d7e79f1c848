// The showcase's routines. User-tag handlers get the tag's arguments as texts (a constant's value in place
// of its name); draw routines get x, y and the character. Anything else is tolerated: a missing or
// unreadable argument is skipped or replaced by the per-character state, never a failure.
#include "routines.hpp"

#include "engine/markup.hpp"
#include "engine/render.hpp"
#include "platform/draw.hpp"
#include "platform/routines.hpp"
#include "showcase.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace showcase {
namespace {
using args = std::vector<platform::value>;

std::optional<double> number_of(const platform::value& v) {
    if (const auto* d = std::get_if<double>(&v)) return std::isfinite(*d) ? std::optional(*d) : std::nullopt;
    return engine::read_exact_number(std::get<std::string>(v));
}
double number_or(const args& a, std::size_t i, double fallback) {
    const auto n = i < a.size() ? number_of(a[i]) : std::nullopt;
    return n ? *n : fallback;
}

// An image tag per argument that reads as a sprite number; others (names of no constant) give nothing.
std::string images(const args& a, double w, double h) {
    std::string out;
    for (const auto& v : a)
        if (const auto sprite = number_of(v)) out += ts_image(*sprite, w, h);
    return out;
}

platform::value insert_images(const args& a) { return images(a, img_standart, img_standart); }

platform::value insert_images_big(const args& a) {
    return ts_line() + images(a, img_original, img_original) + ts_line();
}

platform::value insert_link(const args& a) {
    const std::string* name = a.empty() ? nullptr : std::get_if<std::string>(&a[0]);
    const int id = name ? platform::routine_find(*name) : -1;
    return ts_colour(c_green) + ts_link(id, c_lime, c_red) + ts_underline(1, -1);
}

// The colour is the one current while the text is laid out, not the one before the link opened.
platform::value endlink(const args&) {
    return ts_link() + ts_colour(platform::draw_get_colour()) + ts_underline(0);
}

// Drawn directly rather than through draw_text, which would take a "#" character for a line break.
platform::value test_drawscript(const args& a) {
    const double x = number_or(a, 0, ts_current_x);
    const double y = number_or(a, 1, ts_current_y);
    const std::string* s = a.size() > 2 ? std::get_if<std::string>(&a[2]) : nullptr;
    const std::string symb = s ? *s : ts_current_symb;
    platform::draw_state& st = platform::state();
    const platform::colour remembered = st.col;
    // Hue on the 0..255 scale; past 255 it wraps around the colour circle, so the colours keep cycling.
    const double hue = platform::gfx().now_ms() / 10 + std::fmod(x, 256.0);
    st.col = platform::make_colour_hsv(std::isfinite(hue) ? hue : 0, 200, 200);
    platform::gfx().draw_text(x, y, symb, {st.font, st.col, st.alpha, st.halign, st.valign});
    st.col = remembered;
    return 0.0;  // no advance of its own: the character's width
}

// Works on the shared per-character state; one character is one line high.
platform::value test_effect_sup(const args&) {
    ts_current_y -= 0.3 * platform::text_height();
    return 0.0;
}

platform::value test_message(const args&) {
    platform::gfx().show_message("TEST MESSAGE");
    return 0.0;
}
}  // namespace

void add_routines() {
    platform::routine_add(scr_insert_images, "scr_insert_images", insert_images);
    platform::routine_add(scr_test_drawscript, "scr_test_drawscript", test_drawscript);
    platform::routine_add(scr_test_effect_sup, "scr_test_effect_sup", test_effect_sup);
    platform::routine_add(scr_test_message, "scr_test_message", test_message);
    platform::routine_add(scr_insert_images_big, "scr_insert_images_big", insert_images_big);
    platform::routine_add(scr_insert_link, "scr_insert_link", insert_link);
    platform::routine_add(scr_endlink, "scr_endlink", endlink);
}

}  // namespace showcase
