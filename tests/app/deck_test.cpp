#include "content/deck.hpp"
#include "platform/random.hpp"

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

// Reversed cards: drawn by card number right after the shuffle, so a seed replays them whatever order the
// cards are picked in, and the deck itself deals as it does with the setting off.
struct reversed_deck : ::testing::Test {
    void TearDown() override { perevernutye_karty = false; }
};

TEST_F(reversed_deck, off_means_never_reversed_and_on_deals_the_same_order) {
    platform::random_fix(77);
    perevernutye_karty = false;
    std::vector<int> orders_off;
    for (int i = 0; i < 200; ++i) {
        scr_tosovka();
        orders_off.insert(orders_off.end(), list->begin(), list->end());
        for (int c = 0; c < card_count; ++c) ASSERT_FALSE(perevernuta(c)) << "deal " << i << ", card " << c;
    }
    platform::random_fix(77);
    perevernutye_karty = true;
    std::vector<int> orders_on;
    for (int i = 0; i < 200; ++i) {
        scr_tosovka();
        orders_on.insert(orders_on.end(), list->begin(), list->end());
    }
    EXPECT_EQ(orders_on, orders_off)
        << "the orientations are drawn after the order, from a fresh reseed each deal";
}

TEST_F(reversed_deck, a_seed_replays_the_orientations) {
    perevernutye_karty = true;
    platform::random_fix(4242);
    scr_tosovka();
    const std::vector<int> first = *perevorot;
    platform::random_fix(4242);
    scr_tosovka();
    EXPECT_EQ(*perevorot, first);
}

TEST_F(reversed_deck, about_half_of_the_cards_come_out_reversed) {
    // 22,000 cards: a fair coin gives 11,000 with a standard deviation of about 74; the bound is six of
    // them, which chance crosses once in half a billion runs.
    perevernutye_karty = true;
    platform::random_fix(99);
    int reversed = 0;
    constexpr int deals = 1000;
    for (int i = 0; i < deals; ++i) {
        scr_tosovka();
        for (int c = 0; c < card_count; ++c) reversed += perevernuta(c) ? 1 : 0;
    }
    EXPECT_NEAR(reversed, deals * card_count / 2, 445) << reversed << " of " << deals * card_count;
}
