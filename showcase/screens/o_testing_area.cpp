/*
 * Shows a text full of effects and returns to an example screen on Tab or Back. Tab is polled in
 * on_update while Back arrives through on_key_press, and both end in go_back.
 */
#include "screens/o_testing_area.hpp"

#include "engine/markup.hpp"
#include "engine/render.hpp"
#include "platform/draw.hpp"
#include "routines.hpp"
#include "showcase.hpp"

namespace showcase {
namespace {
// return_screen is set by o_cont. If it is empty or names this very screen, going there would lead
// nowhere, so the previous screen in order is taken instead.
void go_back() {
    platform::runtime& r = platform::rt();
    if (return_screen.empty() || return_screen == r.screen_name())
        r.goto_previous();
    else
        r.goto_screen(return_screen);
}
}  // namespace

void o_testing_area::on_create() {
    ts_effects(1);  // and nothing else: the rest of the engine state is what the last screen left
    // Shake, wave and draw script end with their calls without arguments, while colour and font
    // are put back by naming c_white and f_norm.
    txt = ts_halign(fa_center) + "START" + ts_line() + ts_halign(fa_left) + ts_colour(c_red) + ts_shake(1) +
          "ANGRY" + ts_colour(c_white) + ts_shake() + ", " + ts_wave(6, 4) + "waaaaave" + ts_wave() + ", " +
          ts_drawscript(scr_test_drawscript) + "colour" + ts_drawscript() + ", " + ts_line() + ts_font(f_big) +
          ts_shake(1) + ts_drawscript(scr_test_drawscript) + ts_wave(6, 4) + "AAAAAAAAAAAAA" + ts_drawscript() +
          ts_wave() + ts_shake() + ts_font(f_norm) + ts_line() + "press on " +
          ts_link(scr_test_message, c_green, c_red) + ts_underline(1) + "ME" + ts_underline() + ts_link() +
          " to show message";
}

void o_testing_area::on_update() {
    if (platform::rt().key_pressed(platform::key_tab)) go_back();
}

void o_testing_area::on_draw() {
    draw_text_special(10, 10, txt, fa_left, fa_top, f_norm, 400);
    draw_corner_label("free play#press TAB or BACK#to go back");
}

void o_testing_area::on_key_press(int key) {
    if (key == platform::key_back) go_back();
}

}  // namespace showcase
