// Today's card over the clock: one entry a local day, the same card all day and after a restart, and a
// clock set back finding the card its day already has.
#include "journal/day_card.hpp"
#include <map>
#include "journal/app_journal.hpp"
#include "journal_fixture.hpp"
#include "platform/random.hpp"
#include "platform/storage.hpp"

#include "content/deck.hpp"

using namespace journal_test;
using tarot::karta_dnya;

namespace {

// Moscow local time on a day of January 2027 (UTC+3).
platform::wall_time moscow(int day, int hour, int minute) {
    const std::int64_t jan_1_utc = 1798761600000LL;  // 2027-01-01T00:00Z
    const std::int64_t local_ms = jan_1_utc + ((day - 1) * 24LL * 60 + hour * 60 + minute) * 60000LL;
    return {local_ms - 180 * 60000LL, 180};
}

struct day_card_fixture : ::testing::Test {
    temp_folder folder;
    void SetUp() override { start(); }
    void TearDown() override {
        tarot::close_journal();
        platform::storage() = {};
        tarot::forget_karta_dnya();
    }
    // A run of the app with the journal in the folder: headless, the journal answers at once.
    void start() {
        platform::storage() = {folder.path.string(), true};
        tarot::forget_karta_dnya();
        tarot::open_journal();
    }
    int day_entries() {
        page_query q;
        q.kind = std::string(kind_day_card);
        q.size = 100;
        return static_cast<int>(tarot::the_journal().newest(q).wait().entries.size());
    }
};

}  // namespace

TEST_F(day_card_fixture, one_card_a_local_day_whatever_the_clock_does) {
    struct moment {
        const char* what;
        platform::wall_time now;
        bool restart;
        const char* same_card_as;  // a moment above whose card this one shows; nullptr: a new day's card
        int entries;
    };
    const moment moments[] = {
        {"5 Jan, the first open", moscow(5, 9, 0), false, nullptr, 1},
        {"5 Jan, evening", moscow(5, 18, 30), false, "5 Jan, the first open", 1},
        {"5 Jan, a minute before midnight", moscow(5, 23, 59), false, "5 Jan, the first open", 1},
        {"6 Jan, a minute after midnight, the app left open", moscow(6, 0, 1), false, nullptr, 2},
        {"6 Jan, after a restart", moscow(6, 8, 0), true, "6 Jan, a minute after midnight, the app left open", 2},
        {"the clock set back to 5 Jan", moscow(5, 12, 0), false, "5 Jan, the first open", 2},
        {"the clock set back to 2 Jan, a day without a card", moscow(2, 12, 0), false, nullptr, 3},
        {"6 Jan again, after another restart", moscow(6, 20, 0), true,
         "6 Jan, a minute after midnight, the app left open", 3},
    };
    std::map<std::string, int> cards;
    for (const moment& m : moments) {
        if (m.restart) {
            tarot::close_journal();
            start();
        }
        tarot::check_karta_dnya(m.now);
        ASSERT_GE(karta_dnya().card, 0) << m.what;
        ASSERT_LT(karta_dnya().card, tarot::card_count) << m.what;
        EXPECT_EQ(karta_dnya().date, tarot::local_date(m.now.utc_ms, m.now.offset_min)) << m.what;
        if (m.same_card_as) {
            EXPECT_EQ(karta_dnya().card, cards.at(m.same_card_as)) << m.what;
        }
        EXPECT_EQ(day_entries(), m.entries) << m.what;
        cards[m.what] = karta_dnya().card;
    }
}

TEST_F(day_card_fixture, the_local_day_follows_the_offset_not_utc) {
    // 23:30 in Moscow on the 5th is 20:30 UTC; 00:30 on the 6th is 21:30 UTC on the 5th.
    EXPECT_EQ(tarot::local_date(moscow(5, 23, 30).utc_ms, 180), "2027-01-05");
    EXPECT_EQ(tarot::local_date(moscow(6, 0, 30).utc_ms, 180), "2027-01-06");
    tarot::check_karta_dnya(moscow(5, 23, 30));
    tarot::check_karta_dnya(moscow(6, 0, 30));
    EXPECT_EQ(day_entries(), 2);
}

TEST_F(day_card_fixture, looked_at_lasts_the_day_and_across_a_restart_but_not_into_the_next) {
    tarot::check_karta_dnya(moscow(5, 9, 0));
    EXPECT_FALSE(karta_dnya().looked_at);
    tarot::karta_dnya_looked_at();
    EXPECT_TRUE(karta_dnya().looked_at);
    tarot::close_journal();
    start();
    tarot::check_karta_dnya(moscow(5, 10, 0));
    EXPECT_TRUE(karta_dnya().looked_at) << "opened earlier today";
    tarot::check_karta_dnya(moscow(6, 10, 0));
    EXPECT_FALSE(karta_dnya().looked_at) << "a new day's card invites a tap again";
}

TEST_F(day_card_fixture, a_seeded_deck_deals_the_same_with_the_day_card_drawn) {
    platform::random_fix(2027);
    tarot::scr_tosovka();
    const std::vector<int> before = *tarot::list;
    platform::random_fix(2027);
    tarot::check_karta_dnya(moscow(5, 9, 0));
    tarot::scr_tosovka();
    EXPECT_EQ(*tarot::list, before);
}
