#include "screens/o_test_text.hpp"

#include "engine/markup.hpp"
#include "engine/render.hpp"
#include "showcase.hpp"

namespace showcase {
namespace {
constexpr double text_width = 400;
constexpr double typewriter_speed = 0.3;  // characters a frame; an image counts as one

void add_keywords() {
    ts_add_keyword("[-#-]", ts_halign(fa_center));
    ts_add_keyword("[#--]", ts_halign(fa_left));
    ts_add_keyword("[--#]", ts_halign(fa_right));
    ts_add_keyword("[/]", ts_line());
    ts_add_keyword("[//]", ts_lineback());
    ts_add_keyword("[white]", ts_colour(c_white));
    ts_add_keyword("[red]", ts_colour(c_red));
    ts_add_keyword("<outl>", ts_outline(1, c_red));
    ts_add_keyword("</outl>", ts_outline(0));
    ts_add_keyword("[big]", ts_font(f_big));
    ts_add_keyword("[bold]", ts_font(f_norm_bold));
    ts_add_keyword("[norm]", ts_font(f_norm));
    ts_add_keyword("[earth]", ts_image(s_world));
    ts_add_keyword("[coin]", ts_image(s_coin));
    ts_add_keyword("/s", ts_space(110));
}

// Each "[//]" returns to the start of the line and each "/s" moves 110 px on: cells at 0, 110 and 220.
std::string composed_text() {
    return "[-#-][big]Hello, it is [red]TEXT[white][/]"
           "[#--][norm]A text is any piece of writing that can be read as a whole: a <outl>literary</outl> "
           "work, a letter, a sign, anything you can \"[bold]read[norm]\". We all live on the [earth] and "
           "count every [coin].[/]"
           "[-#-][big][red]END[white][/]"
           "[#--]Look at this table:[/][norm]"
           "money[//]/s 10[coin][//]/s/s OK[/]"
           "score[//]/s 175[//]/s/s [red]ERROR[white][/]"
           "This text is " +
           ts_underline(2, c_white) + "important" + ts_underline() + "!";
}
}  // namespace

void o_test_text::fields(platform::field_writer& out) const {
    out("txt", txt);
    out("count", count);
}

void o_test_text::on_create() {
    ts_init();
    add_keywords();
    txt = composed_text();
    txt_id = text_create(txt, f_norm, text_width);
    count = 0;
}

void o_test_text::on_draw() {
    text_render(txt_id, 10, 10, fa_left, fa_top);
    // True once the whole text was shown with count to spare: start again from empty.
    if (draw_text_special(450, 10, txt, fa_left, fa_top, f_norm, text_width, count))
        count = 0;
    else
        count += typewriter_speed;
}

void o_test_text::on_destroy() { text_destroy(txt_id); }

}  // namespace showcase
