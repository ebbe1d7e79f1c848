// Arbitrary markup through the whole engine: layout, two drawings, one-shot drawing, a cached picture and
// backspace, with arbitrary flags, widths, fonts and counts, and with keywords and user tags registered.
// Checks what must hold for any markup. User tags that expand without end have a target of their own
// (usertag_fuzz.cpp): each of their inputs runs to the expansion budget, which would slow this one down.
//
// Input: flags, max width, font, count, pointer, then the markup.
#include "engine/edit.hpp"
#include "engine/hyphenation.hpp"
#include "engine/markup.hpp"
#include "engine/render.hpp"
#include "engine/text_object.hpp"
#include "engine_support.hpp"

#include <cstdint>
#include <string>

namespace {

void register_state(std::uint8_t flags) {
    ts_init();
    ts_add_keyword("[coin]", ts_image(1));
    ts_add_keyword("[/]", ts_line());
    ts_add_keyword("K", ts_colour(255) + "k");
    ts_add_keyword("[x]", "[x][x]");
    ts_constant("coin", 1);
    ts_constant("cherry", 2);
    ts_constant("red", 255);
    usertag_add("<imgs:", -1, ">", fuzz::insert_images);
    usertag_add("<n>", 0, "", fuzz::number);
    usertag_add("<link=", 1, ">", fuzz::link_tags);
    ts_justify(flags & 1 ? ((flags & 128) ? 2 : 1) : 0);
    ts_wordwrapping(flags >> 1 & 1);
    ts_effects(flags >> 2 & 1);
    usertag_enable(flags >> 3 & 1);
    ts_hyphenation_dictionary(flags >> 5 & 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    static const bool routines = (fuzz::add_routines(), true);
    (void)routines;
    static const bool dictionaries = [] {
        engine::load_hyphenation_dictionary(engine::script::latin, TAROT_HYPHEN_DIR_FOR_FUZZ "/hyph_en_US.dic");
        engine::load_hyphenation_dictionary(engine::script::cyrillic, TAROT_HYPHEN_DIR_FOR_FUZZ "/hyph_ru_RU.dic");
        return true;
    }();
    (void)dictionaries;
    fuzz::world w(size);

    const std::uint8_t flags = data[0];
    const double max_width = data[1] == 0 ? -1 : data[1] * 4.0;
    const int font = data[2] % 8;
    const double count = flags & 16 ? data[3] / 4.0 : -1;
    const double px = (data[4] & 15) * 13.0, py = (data[4] >> 4) * 9.0;
    const std::string markup(reinterpret_cast<const char*>(data + 5), size - 5);

    register_state(flags);
    platform::input_event e;
    e.type = flags & 64 ? platform::input_event::kind::release : platform::input_event::kind::press;
    e.x = px;
    e.y = py;
    w.rt.push_event(e);
    w.rt.run_frame();

    formatted_text t = text_format(markup, font, max_width);
    fuzz::check_layout(t);
    if (max_width >= 0) fuzz::check(t.width == max_width, "the block is as wide as the maximum width");
    text_format_draw(10, 20, t, data[1] % 3, data[2] % 3, font, count);
    w.gfx.clear_calls();  // nothing reads them, and a drawing with effects makes thousands

    // Then either the same layout drawn again and the one-shot drawing, or a cached picture, made after a
    // first use, after the loss of every render target and after a change of markup. Each of them lays out
    // and draws the whole text once more, so an input takes one of the two.
    if (!(flags & 32)) {
        text_format_draw(0, 0, t, 1, 1, font, count);
        text_format_destroy(t);
        text_format_destroy(t);
        w.gfx.clear_calls();
        draw_text_special_custom(5, 5, markup, 2, 2, font, max_width, count);
    } else {
        text_format_destroy(t);
        w.gfx.fail_target_creates = flags & 64 ? 3 : 0;
        text_object o = text_create(markup, font, max_width);
        text_render(o, 0, 0, data[3] % 3, data[4] % 3);
        w.gfx.lose_all_targets();
        w.gfx.clear_calls();
        text_render(o, 0, 0, 0, 0);
        w.gfx.clear_calls();
        text_set_text(o, ts_delete_lastchar(markup), font, max_width);
        fuzz::check(text_width(o) >= 10, "a picture has its margin");
        text_destroy(o);
        w.gfx.fail_target_creates = 0;
    }
    w.gfx.clear_calls();

    fuzz::check_backspace(markup, 16, 7);
    return 0;
}
