// User tags that never stop expanding: one that yields itself, two that yield each other, one that yields
// itself with its argument doubled, and one whose handler lays out its own trigger. Each input runs to
// the expansion budget (the count, the bytes, or the nesting of layouts), so the markup is kept short
// (-max_len=256), the budget's bytes low, and each input laid out and drawn once. Checks that the rest is laid out
// as text and drawn.
//
// Input: flags, max width, then the markup.
#include "engine/markup.hpp"
#include "engine/render.hpp"
#include "engine_support.hpp"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static const bool routines = (fuzz::add_routines(), true);
    (void)routines;
    fuzz::world w(size);

    const std::uint8_t flags = data[0];
    const double max_width = data[1] == 0 ? -1 : data[1] * 4.0;
    const std::string markup(reinterpret_cast<const char*>(data + 2), size - 2);

    ts_init();
    // Every way of stopping is reached as well with 100 expansions (the nesting stops at 32) and 64 KiB as
    // with 1000 and 1 MiB, and each input costs a fraction of the work.
    usertag_budget(100, 64 * 1024);
    usertag_add("<me>", 0, "", fuzz::self);
    usertag_add("<a:", 1, ">", fuzz::to_b);
    usertag_add("<b:", 1, ">", fuzz::to_a);
    usertag_add("<twice:", 1, ">", fuzz::doubled);
    usertag_add("<lay:", 1, ">", fuzz::nested);
    usertag_add("<imgs:", -1, ">", fuzz::insert_images);
    ts_justify(flags & 1 ? ((flags & 8) ? 2 : 1) : 0);
    ts_wordwrapping(flags >> 1 & 1);
    ts_effects(flags >> 2 & 1);
    usertag_enable(1);

    formatted_text t = text_format(markup, 0, max_width);
    fuzz::check_layout(t);
    // Drawn character by character, what the budget leaves would take most of the time in the fake
    // backend's records; the first characters show the same drawing.
    const double count = flags & 4 ? 96 : -1;
    text_format_draw(0, 0, t, flags >> 4 & 3, flags >> 6 & 3, 0, count);
    text_format_destroy(t);

    fuzz::check_backspace(markup, 8, 0);
    return 0;
}
