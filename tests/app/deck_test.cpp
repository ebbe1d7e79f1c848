#include "content/deck.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

using namespace tarot;

TEST(deck, a_shuffle_makes_a_fresh_deck) {
    scr_tosovka();
    ASSERT_TRUE(list && list2 && list3);
    std::vector<int> ascending(card_count);
    std::iota(ascending.begin(), ascending.end(), 0);

    std::vector<int> order = *list;
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, ascending) << "each card exactly once";
    EXPECT_EQ(*list2, std::vector<int>(card_count, 0));
    EXPECT_EQ(*list3, ascending);
}

TEST(deck, shuffles_are_independent_and_release_the_old_lists) {
    scr_tosovka();
    (*list2)[5] = 1;  // a card placed in the previous reading
    std::weak_ptr<std::vector<int>> old_list = list, old_used = list2, old_gallery = list3;
    const std::vector<int> first = *list;

    // Twenty shuffles all equal to the first would mean the generator is not reseeded or not used.
    bool differs = false;
    for (int i = 0; i < 20 && !differs; ++i) {
        scr_tosovka();
        differs = *list != first;
    }
    EXPECT_TRUE(differs);
    EXPECT_TRUE(old_list.expired() && old_used.expired() && old_gallery.expired());
    EXPECT_EQ(*list2, std::vector<int>(card_count, 0)) << "used flags start over";
}
