/*
 * Draws label text in f_label, either wrapped from a given point or set into the bottom right
 * corner, through the shared drawing state.
 */
#include "platform/draw.hpp"
#include "showcase.hpp"

namespace showcase {

void draw_label(double x, double y, std::string_view text, double wrap_width) {
    platform::draw_set_font(f_label);
    platform::draw_set_halign(fa_left);
    platform::draw_set_valign(fa_top);
    platform::draw_text_ext(x, y, text, -1, wrap_width);
}

// Alignment ends as left and top, whatever it was before; the font stays f_label.
void draw_corner_label(std::string_view text) {
    platform::draw_set_font(f_label);
    platform::draw_set_halign(fa_right);
    platform::draw_set_valign(fa_bottom);
    platform::draw_text_ext(canvas_w - 10, canvas_h - 10, text, -1, -1);
    platform::draw_set_halign(fa_left);
    platform::draw_set_valign(fa_top);
}

}  // namespace showcase
