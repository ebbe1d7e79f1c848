#pragma once
// The deck of a reading: its order, the used flags and the cards in ascending order.
#include <memory>
#include <vector>

namespace tarot {

constexpr int card_count = 22;

using card_list = std::shared_ptr<std::vector<int>>;
inline card_list list;   // deck order of the current reading: a permutation of 0..21; empty before a shuffle
inline card_list list2;  // used flags by card number: 1 once placed in the current reading
inline card_list list3;  // 0..21 ascending, the gallery's order

// A fresh deck: reseeds the generator, replaces the three lists (releasing the old ones) and
// shuffles the deck order. Every used flag starts at 0.
void scr_tosovka();

}  // namespace tarot
