// The note editor: typed text in, laid out again only when it changes, drawn from the bottom up once it
// outgrows its field.
#include "screens/zametka.hpp"

#include <algorithm>

#include "content/journal_texts.hpp"
#include "engine/markup.hpp"
#include "engine/render.hpp"
#include "engine/utf8.hpp"
#include "globals.hpp"
#include "platform/draw.hpp"
#include "screens/knopka.hpp"
#include "screens/opisanie_karti.hpp"
#include "screens/screens.hpp"
#include "sprites.hpp"

namespace tarot {
namespace {

constexpr double panel_x1 = 30, panel_y1 = 100, panel_x2 = 690, panel_y2 = 790;
constexpr double field_x = 60, field_y = 225, field_w = 600, field_h = 435;
constexpr double done_y = 725;

// What the keyboard typed, as the note keeps it: tabs as spaces, "\r\n" and "\r" as "\n", and no other
// control character (a pasted text can hold any).
void append_typed(std::string& note, std::string_view typed) {
    std::size_t count = engine::utf8::length(note);
    for (std::size_t i = 0; i < typed.size() && count < note_limit;) {
        const std::size_t next = engine::utf8::next(typed, i);
        std::string_view c = typed.substr(i, next - i);
        i = next;
        if (c == "\r" && i < typed.size() && typed[i] == '\n') continue;
        if (c == "\r") c = "\n";
        if (c == "\t") c = " ";
        if (c.size() == 1 && static_cast<unsigned char>(c[0]) < 0x20 && c != "\n") continue;
        if (c.size() == 1 && c[0] == 0x7F) continue;
        note += c;
        ++count;
    }
}

}  // namespace

void _zametka::on_create() {
    depth = depth::zametka;
    platform::rt().typed_text().clear();  // what was typed before it opened is not the note's
}

_zametka* open_zametka(const std::string& note, std::function<void(const std::string&)> keep) {
    auto& r = platform::rt();
    auto* z = r.create<_zametka>(0, 0);
    z->text = note;
    z->keep = std::move(keep);
    r.gfx().begin_typing(field_x, field_y, field_w, field_h, note);
    auto* done = make_choice(journal_text::gotovo, 360, done_y, 260, 96, [] {
        if (auto* open = platform::rt().find<_zametka>()) open->close();
    });
    done->depth = depth::zametka_choice;
    z->done_ = done;
    return z;
}

void _zametka::close() {
    if (closed_) return;
    closed_ = true;
    platform::rt().gfx().end_typing();
    if (keep) keep(text);
    destroy();
}

void _zametka::on_destroy() {
    close();  // ended by a change of screen: the note is kept all the same
    text_format_destroy(laid_out_);
    if (auto* done = platform::rt().resolve(done_)) done->destroy();
}

void _zametka::take_typed() {
    std::string& typed = platform::rt().typed_text();
    if (!typed.empty()) {
        append_typed(text, typed);
        typed.clear();
    }
}

void _zametka::on_update() {
    take_typed();
    if (text != shown_ || !laid_out_.lines) lay_out();
}

void _zametka::on_key_press(int key) {
    // Text typed before this key in the same frame comes first: a phone's box hands over a pasted
    // "a\nb", or a word and the Backspace after it, all in one frame.
    take_typed();
    if (key == platform::key_erase) {
        const std::size_t n = engine::utf8::length(text);
        if (n > 0) text.resize(engine::utf8::offset(text, n - 1));
    } else if (key == platform::key_enter) {
        append_typed(text, "\n");
    }
}

void _zametka::on_key_release(int key) {
    if (key == platform::key_back) close();
}

void _zametka::lay_out() {
    const std::string caret = ts_colour(color_gold) + "|";
    const std::string markup =
        text.empty() ? caret + " " + journal_text::note_invitation() : ts_colour(ivory) + ts_plain(text) + caret;
    text_format_destroy(laid_out_);
    const platform::draw_state saved = platform::state();  // the layout leaves its last font set
    laid_out_ = text_format(markup, f_norm, field_w);
    platform::state() = saved;
    shown_ = text;
}

void _zametka::on_draw() {
    draw_darkening();
    draw_panel(panel_x1, panel_y1, panel_x2, panel_y2);
    if (laid_out_.lines) {
        // A long note shows its end, where the typing is; the bands drawn next hide what runs above.
        const double scroll = std::max(0.0, laid_out_.height - field_h);
        text_format_draw(field_x, field_y - scroll, laid_out_, 0, 0, f_norm);
        const platform::draw_state saved = platform::state();
        platform::draw_set_colour(panel_colour);
        platform::draw_rectangle(panel_x1 + 8, panel_y1 + 8, panel_x2 - 8, field_y - 4);
        platform::draw_rectangle(panel_x1 + 8, field_y + field_h + 4, panel_x2 - 8, panel_y2 - 8);
        platform::state() = saved;
    }
    draw_text_special(360, panel_y1 + 22, small_label(journal_text::zametka), 1, 0, f_label);
    platform::draw_sprite_ext(spr_venzel, 0, 360, panel_y1 + 90, 1, -1);
}

void _zametka::describe(platform::semantics& out) const {
    out.title(journal_text::zametka);
    out.text(text.empty() ? ts_spoken(journal_text::note_invitation()) : text);
}

}  // namespace tarot
