/*
 * Builds one sentence with an image tag inside it and draws it from the markup on every frame,
 * under a label that lists the code.
 */
#include "screens/o_test_tags.hpp"

#include "engine/markup.hpp"
#include "engine/render.hpp"
#include "showcase.hpp"

namespace showcase {

void o_test_tags::on_create() {
    ts_init();
    txt = "press " + ts_image(s_keys) + " to doing something";
}

void o_test_tags::on_draw() {
    draw_label(10, 10,
               "Using tags You can insert images, change font, colour,# outline, halign, valign and add new line");
    draw_label(10, 70,
               "  Code:#"
               "*create:#"
               "txt = \"press \" + ts_image(s_keys) + \" to doing something\"#"
               "*draw:#"
               "draw_text_special(10, 400, txt, fa_left, fa_top, f_norm, -1)",
               800);
    // The listing above repeats this position and font as text, so the two are changed together.
    draw_text_special(10, 400, txt, fa_left, fa_top, f_norm);
}

}  // namespace showcase
