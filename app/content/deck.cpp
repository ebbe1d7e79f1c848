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
}

}  // namespace tarot
