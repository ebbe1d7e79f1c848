#pragma once
// The app's global state: what the screens share. Each global's writers and readers are listed
// beside it; _loader gives them their start values.
#include "platform/runtime.hpp"

#include <string>

struct formatted_text;

namespace tarot {

inline std::string menu;                 // menu level; the main menu writes and reads it
inline int color_gold = 0;               // 4238029 from start-up on; content builders, spread, viewer, about
inline std::string rasklad;              // spread id of the current reading; menu writes, spread reads
inline std::string vibranniy_rasklad;    // markup: label of the last menu button tapped (the spread title)
inline std::string znach_nachalo;        // markup: the picker's prompt for the position being filled
inline platform::object_ref id_posadki;  // the slot the open picker fills; empty stands for -1
inline int ogranichenie_vibora = 0;      // a card was picked in this opening of the picker
inline int fr_vibor = 0;                 // a card description is open
inline int nmb_karti = 0;                // the card the description viewer shows
inline int karta_perevernuta = 0;        // 1 when it lies reversed: the viewer turns it and reads that first
inline formatted_text* op_karti_txt = nullptr;  // the viewer's laid-out card text, owned by the viewer

constexpr int gold_r = 205, gold_g = 170, gold_b = 64;
// The text on the sky and on dark panels, and its dim form for the small print beside it: dates, a corner.
constexpr platform::colour ivory = platform::make_colour_rgb(243, 233, 210);
constexpr platform::colour dim_ivory = platform::make_colour_rgb(190, 180, 200);

// Writes every global above and the deck, by name, for the scene dump.
void describe_globals(platform::field_writer& out);

}  // namespace tarot
