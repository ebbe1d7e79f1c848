/*
 * Fills the whole canvas with one colour at depth 1000, then restores the shared drawing colour so
 * that later drawing keeps its own.
 */
#include "screens/o_background.hpp"

#include "platform/draw.hpp"
#include "showcase.hpp"

namespace showcase {

void o_background::on_create() { depth = 1000; }

void o_background::on_draw() {
    const platform::colour remembered = platform::draw_get_colour();
    platform::draw_set_colour(platform::make_colour_rgb(58, 64, 82));
    platform::draw_rectangle(0, 0, canvas_w, canvas_h);
    platform::draw_set_colour(remembered);
}

}  // namespace showcase
