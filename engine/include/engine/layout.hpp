#pragma once
// Layout: markup into lines within a maximum width.
//
// A token array holds strings (text to draw) and tag records: a number, the tag id, then its fields:
//   0 image      image, draw mode, w, h, X, Y, xscale, yscale   (draw mode 0 whole, 1 centred crop, 2 part)
//   3 colour     colour                 4 font        font
//   5 outline    enabled, colour, width 6 space       pixels
//   7 underline  thickness, colour      8 link        target (text), hover colour, press colour
//   9 shadow     enabled, colour, alpha, dx, dy     10 shake amount
//  11 wave       speed, amplitude      12 routine     slot, routine id     13 glow colour
// Every tag record is followed by an empty string. Any other id stands alone (no fields).
#include "platform/types.hpp"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

using token_array = std::vector<platform::value>;

struct line_record {
    double top = 0;          // from the block's top
    double line_height = 0;  // 0 for a line with no word and no image
    double line_width = 0;   // words, images and space tags
    double valign = 0;       // 0, 0.5 or 1, taken when the line closed
    double halign = 0;
    token_array tokens;   // empty only in the terminator record
    double elements = 0;  // what justification divides by
    double justify = 0;   // 1 when closed by wrapping

    bool is_terminator() const { return tokens.empty(); }
};

// Owned by its caller; text_format_destroy releases it (twice is harmless). The lines are shared and never
// changed, so copies are cheap and a draw in progress keeps what it draws even if the text is released
// meanwhile.
struct formatted_text {
    double width = 0;   // the maximum width when there was one, else the widest line
    double height = 0;  // the last line's top plus its height
    std::shared_ptr<const std::vector<line_record>> lines;  // the lines in order, then the terminator

    const line_record& line(std::size_t i) const { return (*lines)[i]; }
    std::size_t line_count() const { return lines ? lines->size() : 0; }  // the terminator included
};

// Lays the markup out in the base font within max_width (-1 or NaN: no limit; a width of 0 or less wraps
// before every word and image, and its block is 0 wide). Leaves the draw state's
// font at the last font the markup set. Never fails: markup outside the grammar is read as far as it goes.
formatted_text text_format(std::string_view markup, int font, double max_width);

// In justify mode: drops one trailing space of the string at index. The line width keeps counting it.
void ts_smoothspace(token_array& tokens, std::size_t index);

// User-tag expansion stops, and the rest is read as plain text, once a layout (with the layouts its
// handlers run) has made usertag_expansions(n) expansions or moved usertag_inserted_bytes(n) bytes through
// its handlers (arguments and results), n being the markup's length in bytes after the keywords. Normal
// content stays far below both; a handler whose result starts with its own trigger reaches them.
// The fixed parts, 1000 expansions and 1 MiB, are the engine setting ts_usertag_budget (engine/markup.hpp).
std::size_t usertag_expansions(std::size_t n);      // ts_usertag_budget.expansions + n
std::size_t usertag_inserted_bytes(std::size_t n);  // ts_usertag_budget.bytes + 16 n

namespace engine {
// How many layouts made by text_format are still held by some formatted_text (for leak checks).
std::size_t live_layouts();
}  // namespace engine
