/*
 * Registers user tags and named constants, then lays out one text that uses them. The layout is
 * made once in on_create, after all the registrations; on_draw only draws the stored result and
 * on_destroy releases it.
 */
#include "screens/o_test_other.hpp"

#include "engine/markup.hpp"
#include "engine/render.hpp"
#include "routines.hpp"
#include "showcase.hpp"

namespace showcase {

void o_test_other::on_create() {
    ts_init();
    usertag_enable(1);
    ts_effects(1);
    usertag_add("<link=", 1, ">", scr_insert_link);
    usertag_add("</link", 0, ">", scr_endlink);
    usertag_add("<imgs:", -1, ">", scr_insert_images);
    usertag_add("<imgsB:", -1, ">", scr_insert_images_big);
    ts_constant("coin", s_coin);
    ts_constant("cherry", s_cherry);
    ts_constant("cherrs", s_cherries);
    ts_constant("earth", s_world);
    ts_constant("keys", s_keys);

    // The names inside the tags, such as "cherrs", are spelled as ts_constant registered them
    // above. The wave, draw script and shake before the last word are not closed, so they hold to
    // the end of the text.
    txt = ts_halign(fa_center) + "Hello, i am <imgs:cherry|>" + ts_line() + ts_halign(fa_left) +
          "There is my brothers:<imgsB:cherrs|>" + ts_line(10) + "We " + ts_drawscript(scr_test_effect_sup, -1) +
          "live" + ts_drawscript(-1, -1) +
          " on <imgs:earth|>. Using user tags you can make tags of your own and use them in any text, even in "
          "player nicknames and chat messages. Press on <link=scr_test_message|>me</link> to show" +
          ts_wave(-6, 2) + ts_drawscript(scr_test_drawscript) + ts_shake(1) + " message";
    txt_id = text_format(txt, f_norm, 500);
}

void o_test_other::on_draw() { text_format_draw(10, 10, txt_id, fa_left, fa_top, f_norm); }

void o_test_other::on_destroy() { text_format_destroy(txt_id); }

}  // namespace showcase
