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
// By card number: 1 where the card comes out reversed in the current reading. All 0 unless reversed cards
// are on when the deck is shuffled.
inline card_list perevorot;
// The setting "reversed cards", off by default; kept in the journal (app/journal/app_journal.hpp).
inline bool perevernutye_karty = false;

// Whether the card comes out reversed in the current reading.
bool perevernuta(int card_number);

// A fresh deck: reseeds the generator, replaces the lists (releasing the old ones) and shuffles the
// deck order. Every used flag starts at 0. With reversed cards on, each card's orientation is drawn
// next, by card number, from the same generator: a seed replays it whatever order the cards are picked
// in, and with the setting off the generator is left exactly as the shuffle leaves it.
void scr_tosovka();

}  // namespace tarot
