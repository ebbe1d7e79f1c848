/*
 * Shows a reference of the tag builders as one long label, with a single live example below it.
 * There is no stored text: the example string is put together again on every draw.
 */
#include "screens/o_test_tags2.hpp"
#include "engine/markup.hpp"
#include "engine/render.hpp"
#include "showcase.hpp"

namespace showcase {
namespace {
// In a label "#" starts a line, so each entry ends with one; the rest wraps at the width that
// on_draw gives.
const char* const reference =
    "See list of tags below:#"
    "ts_image(image, [w, h], [type], [X, Y]) - an image; w and h are ts.original, ts.standart (the text "
    "height) or a whole number above 0; the types: ts.img_scale scales and keeps the proportions, "
    "ts.img_fullscale scales without keeping them, ts.img_partscale scales keeping the proportions and cuts "
    "off what does not fit, ts.img_part draws an unscaled part of the image from X, Y;#"
    "ts_line([distance]) - a new line, optionally further from the last one by distance;#"
    "ts_lineback() - a break without a new line: the next text starts again at the left of the same line;#"
    "ts_font(font) - the font of the text that follows;#"
    "ts_outline(on/off, [colour]) - an outline around the letters;#"
    "ts_halign(fa_left/fa_center/fa_right) - the horizontal alignment of this or the next lines;#"
    "ts_valign(fa_top/fa_middle/fa_bottom) - the vertical alignment of this or the next lines;#"
    "ts_colour(colour) - the colour of the text that follows.#"
    "To insert a tag, add it to a string: txt = \"a5b{c\" + ts_font(f_big) + \"_de[f\"";
}  // namespace

void o_test_tags2::on_create() { ts_init(); }

void o_test_tags2::on_draw() {
    draw_label(10, 10, reference, 850);
    // The same expression as in the last line of the reference. No space stands around the tag, so
    // one word begins in f_norm and ends in f_big.
    draw_text_special(10, 500, "a5b{c" + ts_font(f_big) + "_de[f", fa_left, fa_top, f_norm);
}

}  // namespace showcase
