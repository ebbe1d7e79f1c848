#pragma once
// Drawing laid-out text: tags switch the drawing state, images are drawn in place, string tokens are drawn
// with glow, outline, link, shadow and underline, character by character while effects are on.
#include "engine/layout.hpp"

#include <array>
#include <string>
#include <string_view>

// Routine ids by slot, -1 for an empty slot: 0-14 run before each character, 15 draws it, 16-30 after.
using ts_routine_slots = std::array<int, 31>;

// The character being drawn and its place, shared with the draw routines, which may change them. They
// keep the last character's values after drawing.
extern std::string ts_current_symb;
extern double ts_current_x;
extern double ts_current_y;

// Draws the block with its anchor at (x, y): halign 0 left, 1 centre, 2 right edge (others as 0); valign
// 0 top, 1 middle, 2 bottom. font is the font the text was laid out in. count limits the characters shown
// (-1: no limit; each image counts as one; a fraction shows no extra character). True exactly when a count
// was given and some of it is left after the whole text. Afterwards the colour is the caller's again, the
// font the last one the drawing set, and the text alignment left and top. Links act on the release of the
// pointer over them; routines they and the draw routines name run in the middle of the drawing.
bool text_format_draw(double x, double y, const formatted_text& text, int halign, int valign, int font,
                      double count = -1);
void text_format_destroy(formatted_text& text);  // twice is harmless

// Lays out, draws and releases in one call.
bool draw_text_special(double x, double y, std::string_view markup, int halign = 0, int valign = 0, int font = 0,
                       double max_width = -1, double count = -1);
bool draw_text_special_custom(double x, double y, std::string_view markup, int halign = 0, int valign = 0,
                              int font = 0, double max_width = 690, double count = -1);

// Readies, outside any frame, what drawing the markup in `font` will take: each of its lines in the font
// it is drawn in goes to the backend's prepare_text, so that the first frame to draw it need not open the
// fonts at the output's scale and rasterise their glyphs. Draws nothing. A part a call: false while the
// backend has more to do, until a later call finds it all ready.
bool text_prepare(std::string_view markup, int font, double max_width = -1);

// One string at (x, y) in the current draw state; with ts_symb_effects on, character by character with
// wave, shake and the routine slots.
void ts_advdraw(double x, double y, std::string_view text, double shake, double wave_amplitude, double wave_speed,
                const ts_routine_slots& slots);

namespace engine {
// text_format_draw for a picture made once: links are drawn but neither follow the pointer nor act.
bool draw_formatted_still(double x, double y, const formatted_text& text, int halign, int valign, int font);
}  // namespace engine
