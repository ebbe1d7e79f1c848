/*
 * Builds six captioned examples of the remaining tags and draws them itself. The first example is
 * drawn apart from the rest, because the draw colour is set to white between the two steps.
 */
#include "screens/o_test_tag_other.hpp"

#include "engine/markup.hpp"
#include "platform/draw.hpp"
#include "routines.hpp"
#include "showcase.hpp"

namespace showcase {

void o_test_tag_other::on_create() {
    ts_init();
    // The address goes into both the caption and the link, so the caption shows the one that the
    // link really carries.
    const std::string web = web_url();
    // The order matters to on_draw, which treats the first entry differently. In the link example
    // the first link carries a script and is closed by ts_link(); the second carries an address
    // and runs to the end of the text.
    examples = {
        captioned(10, 100, "ts_colour(c_red)+\"Hello\"+ts_colour(c_yellow)+\" world!\"",
                  ts_colour(c_red) + "Hello" + ts_colour(c_yellow) + " world!"),
        captioned(10, 200, "\"Hello\"+ts_space(150)+\"world!\"", "Hello" + ts_space(150) + "world!"),
        captioned(10, 260, "\"Hello\"+ts_shadow(1, 3, 3, c_black, 0.5)+\" world!\"",
                  "Hello" + ts_shadow(1, 3, 3, c_black, 0.5) + " world!"),
        // Two caption lines; the second link's text is written "page" there.
        captioned(10, 320,
                  "\"to show message press \"+ts_link(scr_test_message, c_green, c_red)+\"ME\"+ts_link()+" +
                      ts_line() + "\", and open \"+ts_link(\"" + web + "\", c_green, c_red)+\"page\"",
                  "to show message press " + ts_link(scr_test_message, c_green, c_red) + "ME" + ts_link() +
                      ", and open " + ts_link(web, c_green, c_red) + "URL-PAGE"),
        captioned(10, 420,
                  "ts_underline(1)+\"underline\"+ts_underline()+\" \"+ts_underline(3, c_red)+\"UNDERLINE\"",
                  ts_underline(1) + "underline" + ts_underline() + " " + ts_underline(3, c_red) + "UNDERLINE"),
        captioned(10, 480, "ts_glow(c_red)+\"green\"+ts_glow()+\" \"+ts_glow(c_green)+\"red\"",
                  ts_glow(c_red) + "green" + ts_glow() + " " + ts_glow(c_green) + "red"),
    };
}

// After the first example the draw colour is white, so every later text starts white.
void o_test_tag_other::on_draw() {
    draw_label(10, 10, heading(), 850);
    // front() and begin() + 1 need at least one example, which on_create provides. This one starts
    // in whatever colour is current.
    draw_examples({examples.front()});
    platform::draw_set_colour(c_white);
    draw_examples({examples.begin() + 1, examples.end()});
}

}  // namespace showcase
