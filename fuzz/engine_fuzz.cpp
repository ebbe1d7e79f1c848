// Arbitrary markup through the whole engine: layout, two drawings, one-shot drawing, a cached picture and
// backspace, with arbitrary flags, widths, fonts and counts, and with keywords and user tags registered
// (one of them expands into itself, two into each other). Checks what must hold for any markup.
//
// Input: flags, max width, font, count, pointer, then the markup.
#include "engine/edit.hpp"
#include "engine/layout.hpp"
#include "engine/markup.hpp"
#include "engine/render.hpp"
#include "engine/text_object.hpp"
#include "engine/utf8.hpp"
#include "platform/draw.hpp"
#include "platform/fake_backend.hpp"
#include "platform/random.hpp"
#include "platform/routines.hpp"
#include "platform/runtime.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "engine_fuzz: %s\n", what);
        std::abort();
    }
}

// The routines, once. The backend and the runtime are made afresh for every input, so that an input frees
// all it allocates and the leak check stays quiet.
struct routines {
    routines() {
        using args = const std::vector<platform::value>&;
        auto text_of = [](args a, std::size_t i) {
            return i < a.size() && std::holds_alternative<std::string>(a[i]) ? std::get<std::string>(a[i])
                                                                             : std::string();
        };
        platform::routine_add(0, "scr_insert_images", [text_of](args a) {
            std::string out;
            for (std::size_t i = 0; i < a.size(); ++i) out += ts_image(engine::read_number(text_of(a, i)));
            return platform::value(out);
        });
        // Markup may name any routine anywhere (a draw routine as a link target, a handler in a slot), so
        // each of these takes whatever arguments it is given.
        platform::routine_add(1, "scr_test_drawscript", [text_of](args a) {
            auto number = [&](std::size_t i) {
                return i < a.size() && std::holds_alternative<double>(a[i]) ? std::get<double>(a[i]) : 0.0;
            };
            const std::string symbol = text_of(a, 2);
            platform::draw_text(number(0), number(1), symbol);
            return platform::value(static_cast<double>(symbol.size() % 3) * 7);
        });
        platform::routine_add(2, "scr_test_effect_sup", [](args) {
            ts_current_y -= 3;
            return platform::value(0.0);
        });
        platform::routine_add(3, "me", [](args) { return platform::value(std::string("<me>")); });
        platform::routine_add(4, "a", [text_of](args a) { return platform::value("<b:" + text_of(a, 0) + "|"); });
        platform::routine_add(5, "b", [text_of](args a) { return platform::value("x<a:" + text_of(a, 0) + "|"); });
        platform::routine_add(6, "number", [](args) { return platform::value(6.0); });
        platform::routine_add(7, "link_tags", [text_of](args a) {
            return platform::value(ts_colour(32768) + ts_link(text_of(a, 0), 65280, 255) + ts_underline(1));
        });
        platform::routine_add(47, "scr_test_message", [](args) { return platform::value(0.0); });
    }
};

void register_state(std::uint8_t flags) {
    ts_init();
    ts_add_keyword("[coin]", ts_image(1));
    ts_add_keyword("[/]", ts_line());
    ts_add_keyword("K", ts_colour(255) + "k");
    ts_add_keyword("[x]", "[x][x]");
    ts_constant("coin", 1);
    ts_constant("cherry", 2);
    ts_constant("red", 255);
    usertag_add("<imgs:", -1, ">", 0);
    usertag_add("<me>", 0, "", 3);
    usertag_add("<a:", 1, ">", 4);
    usertag_add("<b:", 1, ">", 5);
    usertag_add("<n>", 0, "", 6);
    usertag_add("<link=", 1, ">", 7);
    ts_justify(flags & 1 ? ((flags & 128) ? 2 : 1) : 0);
    ts_wordwrapping(flags >> 1 & 1);
    ts_effects(flags >> 2 & 1);
    usertag_enable(flags >> 3 & 1);
}

// Every record of a line is whole, and every string is well-formed UTF-8.
void check_layout(const formatted_text& t) {
    check(t.line_count() >= 2, "at least one line and the terminator");
    check(t.line(t.line_count() - 1).is_terminator(), "the terminator comes last");
    for (std::size_t i = 0; i + 1 < t.line_count(); ++i) {
        const line_record& l = t.line(i);
        check(!l.is_terminator(), "only the last record is the terminator");
        check(l.justify == 0 || l.justify == 1, "justify is 0 or 1");
        for (const auto& tok : l.tokens)
            if (const auto* s = std::get_if<std::string>(&tok)) check(engine::utf8::valid(*s), "tokens are UTF-8");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    static routines once;
    platform::fake_backend gfx;
    platform::runtime rt(gfx);
    for (int id = 0; id < 5; ++id) gfx.add_sprite(id, 10 + 37 * id, 8 + 23 * id);

    const std::uint8_t flags = data[0];
    const double max_width = data[1] == 0 ? -1 : data[1] * 4.0;
    const int font = data[2] % 8;
    const double count = flags & 16 ? data[3] / 4.0 : -1;
    const double px = (data[4] & 15) * 13.0, py = (data[4] >> 4) * 9.0;
    const std::string markup(reinterpret_cast<const char*>(data + 5), size - 5);

    register_state(flags);
    platform::state() = {};
    platform::random_seed(size);
    gfx.clock_ms = size * 17.0;
    platform::input_event e;
    e.type = flags & 64 ? platform::input_event::kind::release : platform::input_event::kind::press;
    e.x = px;
    e.y = py;
    rt.push_event(e);
    rt.run_frame();

    formatted_text t = text_format(markup, font, max_width);
    check_layout(t);
    if (max_width >= 0) check(t.width == max_width, "the block is as wide as the maximum width");
    text_format_draw(10, 20, t, data[1] % 3, data[2] % 3, font, count);
    text_format_draw(0, 0, t, 1, 1, font, count);
    text_format_destroy(t);
    text_format_destroy(t);
    draw_text_special_custom(5, 5, markup, 2, 2, font, max_width, count);

    if (flags & 32) {
        gfx.fail_target_creates = flags & 64 ? 3 : 0;
        text_object o = text_create(markup, font, max_width);
        text_render(o, 0, 0, data[3] % 3, data[4] % 3);
        gfx.lose_all_targets();
        text_render(o, 0, 0, 0, 0);
        text_set_text(o, ts_delete_lastchar(markup), font, max_width);
        check(text_width(o) >= 10, "a picture has its margin");
        text_destroy(o);
        gfx.fail_target_creates = 0;
    }

    std::string m = markup;
    for (int i = 0; i < 64 && !m.empty(); ++i) {
        std::string next = ts_delete_lastchar(m);
        check(next.size() < m.size() && m.compare(0, next.size(), next) == 0, "backspace removes from the end");
        m = std::move(next);
    }
    ts_init();
    platform::set_backend(nullptr);
    return 0;
}
