/*
 * Lays out a long text again whenever its width, its content or the hyphenation rule changes, and
 * draws the stored layout in between. The pointer sets the width, H switches the rule and
 * Backspace shortens the markup; each of these paths changes its state first and then calls
 * relayout.
 */
#include "screens/o_test_wordwrapper.hpp"

#include "engine/edit.hpp"
#include "engine/markup.hpp"
#include "engine/render.hpp"
#include "platform/draw.hpp"
#include "showcase.hpp"

namespace showcase {
namespace {
constexpr int key_h = 'H';  // letters come as their upper-case codes

std::string cherry_text() {
    return ts_halign(fa_center) + "CHERRY" + ts_line() + ts_halign(fa_left) +
           "A cherry is the small fruit[c][c][c] of many plants of the genus Prunus, a fleshy drupe or stone "
           "fruit. Commercial cherries[c] come from cultivars of several species, such as the sweet Prunus avium "
           "and the sour Prunus cerasus." +
           ts_line() + ts_halign(fa_center) + ts_image(s_cherries, img_original, img_original) + ts_line() +
           ts_halign(fa_left) +
           "The English word cherry derives from Old Northern French or Norman cherise, from the Latin cerasum, "
           "referring to an ancient Greek region, Kerasous, near Giresun in Turkey, from which cherries were "
           "first thought to be sent to Europe.";
}
}  // namespace

void o_test_wordwrapper::fields(platform::field_writer& out) const {
    out("txt", txt);
    out("width", width);
    out("dictionary", dictionary);
}

// The wrapping and justification switches and the keyword are set before relayout, which makes the
// first layout.
void o_test_wordwrapper::on_create() {
    ts_init();
    usertag_enable(1);
    ts_wordwrapping(1);
    ts_justify(1);
    ts_add_keyword("[c]", ts_image(s_cherry));
    width = 500;
    txt = cherry_text();
    relayout();
}

// No bounds: at pointer x 9 the width is -1, no limit; further left nothing fits.
void o_test_wordwrapper::on_update() {
    platform::runtime& r = platform::rt();
    // The text starts at x 10, so a pointer at 510 gives a width of 500. Comparing with the
    // current width avoids a new layout on every frame while the pointer is held still.
    if (r.pointer_held() && r.pointer_x() - 10 != width) {
        width = r.pointer_x() - 10;
        relayout();
    }
}

void o_test_wordwrapper::on_draw() {
    text_format_draw(10, 10, txt_id, fa_left, fa_top, f_norm);
    // The text may reach x width + 10, so the line stands 10 px beyond that limit: at 520 for a
    // width of 500.
    platform::draw_line_width(width + 20, 0, width + 20, canvas_h, 1);
    draw_label(10, canvas_h - 40,
               dictionary != 0 ? "Hyphenation: dictionary (press H for the plain rule)"
                               : "Hyphenation: plain rule (press H for the dictionary)");
}

void o_test_wordwrapper::on_key_press(int key) {
    if (key == key_h) {
        dictionary = dictionary != 0 ? 0 : 1;
        // The engine gets the new rule before relayout, otherwise the text would keep the old word
        // breaks until the next change.
        ts_hyphenation_dictionary(dictionary);
        relayout();
        return;
    }
    if (key != platform::key_back) return;
    txt = ts_delete_lastchar(txt);
    relayout();
}

void o_test_wordwrapper::on_destroy() { text_format_destroy(txt_id); }

// -1 is no limit; at 0 or less nothing fits, and every word starts a line of its own.
void o_test_wordwrapper::relayout() {
    // The old layout is released before its handle is overwritten. On the first call, from
    // on_create, txt_id is still default-constructed.
    text_format_destroy(txt_id);
    txt_id = text_format(txt, f_norm, width);
}

}  // namespace showcase
