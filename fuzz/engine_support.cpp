/*
 * Gives the fuzz targets checks that end the process, and user-tag handlers that feed markup back
 * into the engine's expansion. A target registers the handlers once, builds a world for its input,
 * then lays text out and hands the result to the checks. The handlers, the engine settings and the
 * current backend are global, so the world resets that state around an input and one input does
 * not colour the next.
 */
#include "engine_support.hpp"

#include "engine/edit.hpp"
#include "engine/markup.hpp"
#include "engine/render.hpp"
#include "engine/utf8.hpp"
#include "platform/draw.hpp"
#include "platform/random.hpp"
#include "platform/routines.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace fuzz {

// Aborts instead of throwing, so no catch on the way up can swallow a failure.
void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz: %s\n", what);
        std::abort();
    }
}

void check_layout(const formatted_text& t) {
    // Must come first: the next line indexes line_count() - 1, which an empty layout does not
    // have.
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

void check_backspace(const std::string& markup, int steps, int cuts) {
    auto step = [](const std::string& m) {
        std::string next = ts_delete_lastchar(m);
        // Both halves matter: "abc" to "abc" fails on size, "abc" to "ac" fails as no prefix.
        check(next.size() < m.size() && m.compare(0, next.size(), next) == 0, "backspace removes from the end");
        return next;
    };
    std::string m = markup;
    for (int i = 0; i < steps && !m.empty(); ++i) m = step(m);
    const auto n = static_cast<std::size_t>(cuts) + 1;
    // With 10 bytes and 3 cuts, n is 4 and the prefixes are 3, 6 and 8 bytes long. The added 1
    // keeps a prefix from being empty, which could not shrink.
    for (std::size_t k = 1; k < n && markup.size() > 1; ++k) step(markup.substr(0, 1 + markup.size() * k / n));
}

void add_routines() {
    using args = const std::vector<platform::value>&;
    // A missing or non-text argument reads as empty, where std::get alone would throw. Handlers
    // copy this lambda because they outlive the function.
    auto text_of = [](args a, std::size_t i) {
        return i < a.size() && std::holds_alternative<std::string>(a[i]) ? std::get<std::string>(a[i])
                                                                         : std::string();
    };
    platform::routine_add(insert_images, "scr_insert_images", [text_of](args a) {
        std::string out;
        for (std::size_t i = 0; i < a.size(); ++i) out += ts_image(engine::read_number(text_of(a, i)));
        return platform::value(out);
    });
    // Markup may name any routine anywhere (a draw routine as a link target, a handler in a slot), so each
    // of these takes whatever arguments it is given.
    platform::routine_add(draw_script, "scr_test_drawscript", [text_of](args a) {
        auto number_of = [&](std::size_t i) {
            return i < a.size() && std::holds_alternative<double>(a[i]) ? std::get<double>(a[i]) : 0.0;
        };
        const std::string symbol = text_of(a, 2);
        platform::draw_text(number_of(0), number_of(1), symbol);
        // Gives 0, 7 or 14 by byte length: a four-byte symbol gives 7.
        return platform::value(static_cast<double>(symbol.size() % 3) * 7);
    });
    platform::routine_add(effect_sup, "scr_test_effect_sup", [](args) {
        ts_current_y -= 3;
        return platform::value(0.0);
    });
    platform::routine_add(self, "me", [](args) { return platform::value(std::string("<me>")); });
    // Argument "q" becomes "<b:q|", and the next routine answers "x<a:q|", so a round trip adds
    // one x.
    platform::routine_add(to_b, "a", [text_of](args a) { return platform::value("<b:" + text_of(a, 0) + "|"); });
    platform::routine_add(to_a, "b", [text_of](args a) { return platform::value("x<a:" + text_of(a, 0) + "|"); });
    platform::routine_add(number, "number", [](args) { return platform::value(6.0); });
    platform::routine_add(link_tags, "link_tags", [text_of](args a) {
        return platform::value(ts_colour(32768) + ts_link(text_of(a, 0), 65280, 255) + ts_underline(1));
    });
    platform::routine_add(doubled, "twice", [text_of](args a) {
        const std::string arg = text_of(a, 0);
        // "ab" comes back as "abab", so ten rounds make 2048 bytes; an empty argument repeats
        // without growing.
        return platform::value("<twice:" + arg + arg + "|>");
    });
    platform::routine_add(nested, "lay", [text_of](args a) {
        formatted_text t = text_format("<lay:" + text_of(a, 0) + "|>", 0, 200);
        check_layout(t);
        // Taken before the layout is destroyed, as the count is read from it.
        const double lines = static_cast<double>(t.line_count());
        text_format_destroy(t);
        return platform::value(lines);
    });
    platform::routine_add(message, "scr_test_message", [](args) { return platform::value(0.0); });
}

world::world(std::size_t input_size) {
    // Sizes run from 10 x 8 for sprite 0 to 158 x 100 for sprite 4.
    for (int id = 0; id < 5; ++id) gfx.add_sprite(id, 10 + 37 * id, 8 + 23 * id);
    platform::state() = {};
    // Seed and clock depend only on the input's size, so replaying an input starts from the same
    // values.
    platform::random_seed(input_size);
    gfx.clock_ms = static_cast<double>(input_size) * 17.0;
}

world::~world() {
    // Runs while gfx and rt still exist, since members are destroyed after this body; clearing the
    // backend then leaves no pointer to the dying gfx.
    ts_init();
    platform::set_backend(nullptr);
}

}  // namespace fuzz
