/*
 * Draws one text in three ways side by side, each under a listing of its own code. on_create
 * registers the coin keyword and prepares the text twice, as a laid-out format and as a text
 * object. on_draw then draws the raw string, the format and the object at the same height, and
 * on_destroy releases the two prepared forms.
 */
#include "screens/o_test.hpp"

#include "engine/markup.hpp"
#include "engine/render.hpp"
#include "platform/draw.hpp"
#include "showcase.hpp"

namespace showcase {
namespace {
// The columns start at x 10, 310 and 610, so a label 270 wide leaves 30 px before the next one.
constexpr double column_width = 270;
// The listings below write this width and the y of 400 out as plain text, so a change here has to
// be made there too.
constexpr double example_width = 200;
constexpr double example_y = 400;

const char* const first_way =
    "First way, slowest but simple: use draw_text_special(). Code:#"
    "*draw:#draw_text_special(10, 400, txt, fa_left, fa_top, f_norm, 200)";
const char* const second_way =
    "Second way, faster but little harder: use text_format() and text_format_draw(). Code:#"
    "*create:#txt_format = text_format(txt, f_norm, 200)#"
    "*draw:#text_format_draw(310, 400, txt_format, fa_left, fa_top, f_norm)#"
    "*destroy:#text_format_destroy(txt_format)";
const char* const third_way =
    "Third way, fastest but more hard: use text_create() and text_render(). Code:#"
    "*create:#txt_s = text_create(txt, f_norm, 200)#"
    "*draw:#text_render(txt_s, 610, 400, fa_left, fa_top)#"
    "*destroy:#text_destroy(txt_s)";
}  // namespace

void o_test::fields(platform::field_writer& out) const {
    out("txt", txt);
    out("txt_format_height", txt_format.height);
    out("txt_s_surface", txt_s.surface);
}

void o_test::on_create() {
    ts_init();
    // txt keeps the literal "[coin]", so the word is registered before text_format and text_create
    // receive it.
    ts_add_keyword("[coin]", ts_image(s_coin));
    txt = "lol looks at my [coin], lol [coin][coin] and my [coin]";
    txt_format = text_format(txt, f_norm, example_width);
    txt_s = text_create(txt, f_norm, example_width);
}

void o_test::on_draw() {
    draw_label(10, 10,
               "You have 3 ways to draw text with this extension:#"
               "*create: ts_add_keyword(\"[coin]\", ts_image(s_coin)); "
               "txt = \"lol looks at my [coin], lol [coin][coin] and my [coin]\"");
    draw_label(10, 80, first_way, column_width);
    draw_label(310, 80, second_way, column_width);
    draw_label(610, 80, third_way, column_width);

    draw_text_special(10, example_y, txt, fa_left, fa_top, f_norm, example_width);
    text_format_draw(310, example_y, txt_format, fa_left, fa_top, f_norm);
    text_render(txt_s, 610, example_y, fa_left, fa_top);

    // ts_link() without arguments ends the link, so the full stop stays outside it.
    const std::string link =
        "Please see " + ts_link(doc_url(), c_green, c_red) + "DOCUMENTATION" + ts_link() + ".";
    draw_text_special(canvas_w / 2.0, canvas_h * 0.8, link, fa_center, fa_middle, f_norm);
}

void o_test::on_destroy() {
    text_format_destroy(txt_format);
    text_destroy(txt_s);
}

}  // namespace showcase
