// The about page: one cached picture of the whole text, so a frame draws a picture instead of a layout.
#include "screens/pro_taro.hpp"

#include "content/content.hpp"
#include "engine/markup.hpp"
#include "globals.hpp"
#include "platform/draw.hpp"
#include "screens/opisanie_karti.hpp"
#include "screens/spoken.hpp"
#include "sprites.hpp"

namespace tarot {
namespace {
constexpr double text_x = 30, text_y = 60;
}  // namespace

void _pro_taro::fields(platform::field_writer& out) const {
    out("ftext", ftext.surface);
    out("pr", pr);
    out("yy", yy);
    out("myy", myy);
    out("sdvig", sdvig);
}

void _pro_taro::on_create() {
    ts_init();
    ftext = text_create(ts_colour(color_gold) + pro_taro, f_big, page_text_width);
}

void _pro_taro::on_press() {
    pr = 1;
    yy = platform::rt().pointer_y();
    myy = y;
}

void _pro_taro::on_release() { pr = 0; }

void _pro_taro::on_update() {
    if (pr == 1) {
        sdvig = yy - platform::rt().pointer_y();
        y = myy - sdvig;
    }
    if (y > 0) y = 0;
}

void _pro_taro::on_draw() {
    platform::draw_sprite(spr_fon, 0, 0, 0);
    draw_darkening();
    text_render(ftext, text_x, text_y + y, 0, 0);
}

// The text is released when the page ends with its screen, at the end of this frame: released here, the
// frame would still be drawn, as an empty page.
void _pro_taro::on_key_release(int key) {
    if (key == platform::key_back) platform::rt().goto_screen("r_main");
}

// Every way of leaving the screen ends here; a second release would do nothing.
void _pro_taro::on_destroy() { text_destroy(ftext); }

void _pro_taro::describe(platform::semantics& out) const {
    if (menu_text.size() > 1) out.title(menu_label_plain(menu_text[1]));
    describe_page(out, pro_taro);
}

}  // namespace tarot
