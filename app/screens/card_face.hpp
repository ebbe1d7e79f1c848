#pragma once
// A card face, its origin at its centre. A reversed card is the same composed picture turned half a turn
// (mirrored both ways about the centre), so that upright and reversed are the very same pixels.
#include "platform/draw.hpp"
#include "sprites.hpp"

namespace tarot {

inline void draw_card_face(int card_number, double x, double y, double scale, bool reversed) {
    const double s = reversed ? -scale : scale;
    platform::draw_sprite_ext(spr_carts, card_number, x, y, s, s);
}

}  // namespace tarot
