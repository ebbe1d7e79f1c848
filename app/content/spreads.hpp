#pragma once
// The spreads: for each spread id, its positions with their slot places, position meanings and the y of
// their line in the interpretation list.
#include <span>
#include <string_view>

namespace tarot {

struct spread_position {
    double x, y;    // where the slot stands
    int meaning;    // index into znach
    double line_y;  // its line of the interpretation list
};

struct spread {
    std::string_view id;  // the value of rasklad
    double slot_scale;
    double face_scale;  // of a card in a slot: not slot_scale x 0.25 for the small slots
    std::span<const spread_position> positions;
};

std::span<const spread> spreads();
const spread* find_spread(std::string_view id);  // nullptr for an id outside the table

}  // namespace tarot
