#pragma once
// What the engine fuzz targets share: an abort on a broken promise, the invariants of any layout, the
// routines their markup may name, and a fresh backend and runtime for each input.
#include "engine/layout.hpp"
#include "platform/fake_backend.hpp"
#include "platform/runtime.hpp"

#include <cstddef>
#include <string>

namespace fuzz {

void check(bool ok, const char* what);

// Every record of a line is whole, and every string is well-formed UTF-8.
void check_layout(const formatted_text& t);

// Backspace: `steps` times from the end, then once at each of `cuts` places inside, so that every kind
// of ending (tag, line break, keyword, user tag, character) is met wherever it stands. Each removes a
// non-empty piece from the end and keeps the rest as it was.
void check_backspace(const std::string& markup, int steps, int cuts);

// Routine ids, by what the user tags registered with them do.
enum handler : int {
    insert_images = 0,  // an image per argument
    draw_script = 1,    // a draw routine that draws its character
    effect_sup = 2,     // moves the character up
    self = 3,           // "<me>" again
    to_b = 4,           // "<b:" arg "|"
    to_a = 5,           // "x<a:" arg "|"
    number = 6,         // a number, not text
    link_tags = 7,      // a coloured, underlined link to its argument
    doubled = 8,        // "<twice:" arg arg "|>": grows without end
    nested = 9,         // lays out "<lay:" arg "|>" itself, one layout inside another
    message = 47,
};
void add_routines();  // once per run

// A backend with sprites 0-4 and a runtime on it, both made afresh so that an input frees all it
// allocates and the leak check stays quiet.
struct world {
    platform::fake_backend gfx;
    platform::runtime rt{gfx};
    explicit world(std::size_t input_size);
    ~world();
    world(const world&) = delete;
    world& operator=(const world&) = delete;
};

}  // namespace fuzz
