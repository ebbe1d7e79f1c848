/*
 * Builds a new deck for a reading and answers from its flags whether a card lies reversed.
 */
#include "content/deck.hpp"

#include "platform/random.hpp"

namespace tarot {

void scr_tosovka() {
    platform::randomize();
    list = std::make_shared<std::vector<int>>();
    list2 = std::make_shared<std::vector<int>>();
    list3 = std::make_shared<std::vector<int>>();
    for (int j = 0; j < card_count; ++j) {
        list->push_back(j);
        list2->push_back(0);
        list3->push_back(j);
    }
    platform::shuffle(*list);
    perevorot = std::make_shared<std::vector<int>>(card_count, 0);
    if (perevernutye_karty)
        for (int& reversed : *perevorot) reversed = platform::irandom_range(0, 1);
}

// Before the first shuffle perevorot is null and the answer is false, as it is for a number
// outside the deck.
bool perevernuta(int card_number) {
    return perevorot && card_number >= 0 && card_number < static_cast<int>(perevorot->size()) &&
           (*perevorot)[static_cast<std::size_t>(card_number)] == 1;
}

}  // namespace tarot
