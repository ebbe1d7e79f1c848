#include "screens/o_test_keyword.hpp"

#include "engine/markup.hpp"
#include "engine/render.hpp"
#include "engine/utf8.hpp"
#include "platform/draw.hpp"
#include "showcase.hpp"

#include <string>

namespace showcase {
namespace {
// The caption writes the keyword with a Cyrillic "с" (U+0441), so that it is not replaced there.
const char* const shown_keyword = "[\u0441oin]";

const char* const about =
    "Using keywords you can replace every \"[coin]\" in a string by the coin image: "
    "ts_add_keyword(\"[coin]\", ts_image(s_coin)). Later ts_replace_keyword(\"[coin]\", ...) can change what "
    "it stands for; here it becomes ts_image(s_coin, ts.original, ts.original), so the coin is drawn at its "
    "own size.";
const char* const invitation =
    "Keywords: [coin], [big], [norm], [white], [red] and [/] (a new line). Type some text with them, for "
    "example [red]I[white] have [red]99[white][coin]";
}  // namespace

void o_test_keyword::fields(platform::field_writer& out) const { out("typed", platform::rt().typed_text()); }

void o_test_keyword::on_create() {
    ts_init();
    ts_add_keyword("[coin]", ts_image(s_coin));
    ts_add_keyword("[big]", ts_font(f_big));
    ts_add_keyword("[norm]", ts_font(f_norm));
    ts_add_keyword("[white]", ts_colour(c_white));
    ts_add_keyword("[red]", ts_colour(c_red));
    ts_add_keyword("[/]", ts_line());
    ts_replace_keyword("[coin]", ts_image(s_coin, img_original, img_original));
    const std::string k = shown_keyword;
    coin_example = captioned(10, 150, "\"I have 100" + k + "\"", "I have 100[coin]");
    platform::rt().typed_text().clear();  // each visit starts with an empty buffer
}

void o_test_keyword::on_draw() {
    draw_label(10, 10, about, 850);
    draw_examples({coin_example});
    platform::draw_set_colour(c_white);
    draw_label(10, 350, invitation, 850);
    draw_text_special(10, 410, "typed_text: " + platform::rt().typed_text(), fa_left, fa_top, f_norm);
    platform::draw_set_colour(c_white);
}

// Backspace takes the last character back out of the buffer, as typing fields do; while the screen says
// it takes typed text, Backspace comes as key_erase.
void o_test_keyword::on_key_press(int key) {
    if (key != platform::key_back && key != platform::key_erase) return;
    std::string& typed = platform::rt().typed_text();
    const std::size_t n = engine::utf8::length(typed);
    if (n > 0) typed.resize(engine::utf8::offset(typed, n - 1));
}

}  // namespace showcase
