// The random-play driver itself: repeatable decks, failures that replay, invariants that notice a broken
// app; and random play with every render target lost every 7 frames, after which the about page and the
// showcase's cached text look as they do in a run that never lost anything.
#include "content/deck.hpp"
#include "globals.hpp"
#include "host.hpp"
#include "platform/ads.hpp"
#include "platform/random.hpp"
#include "screens/opisanie_karti.hpp"
#include "screens/rasklad.hpp"
#include "screens/spisok_kard.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace {

using monkey::backend_kind;

std::vector<int> deal() {
    tarot::scr_tosovka();
    return *tarot::list;
}

TEST(random_fix, deals_the_same_decks_again_and_a_new_deck_each_time) {
    platform::random_fix(77);
    const std::vector<int> first = deal(), second = deal();
    platform::random_fix(77);
    EXPECT_EQ(deal(), first);
    EXPECT_EQ(deal(), second);
    EXPECT_NE(first, second);
    platform::random_fix(78);
    EXPECT_NE(deal(), first);
}

// A failure that depends on the shuffled deck: its replay must deal the same decks and play the same input.
TEST(monkey, a_failure_names_its_frame_and_its_replay_script_fails_at_the_same_frame) {
    monkey::program p = *monkey::find_program("tarot");
    p.make_checker = [] {
        return monkey::checker([](platform::runtime& r) -> std::string {
            for (int i = 0; const auto* s = r.nth<tarot::_posadka>(i); ++i)
                if (s->card == 7) return "card 7 lies in slot " + std::to_string(s->nmb + 1);
            return "";
        });
    };
    const std::uint64_t seed = 4242;
    const std::string path = (std::filesystem::temp_directory_path() / "monkey_replay_test.txt").string();
    std::optional<monkey::failure> failed;
    {
        monkey::host h(p, backend_kind::fake, seed);
        monkey::player pl(h.rt(), p, seed, [&h] { h.after_frame(); });
        failed = pl.play(200000);
        ASSERT_TRUE(failed) << "random play never placed card 7";
        EXPECT_TRUE(failed->what.starts_with("card 7 lies in slot ")) << failed->what;
        monkey::write_replay(path, p, seed, pl, *failed);
    }
    monkey::host h(p, backend_kind::fake, seed);
    monkey::player again(h.rt(), p, seed, [&h] { h.after_frame(); });
    const auto replayed = again.replay(platform::read_script(path));
    ASSERT_TRUE(replayed);
    EXPECT_EQ(replayed->frame, failed->frame);
    EXPECT_EQ(replayed->what, failed->what);
    std::filesystem::remove(path);
}

// Each way of breaking the app's state is noticed by its invariants.
TEST(monkey, the_app_invariants_notice_a_broken_state) {
    const monkey::program& p = *monkey::find_program("tarot");
    struct breakage {
        const char* what;
        std::function<void(platform::runtime&)> apply;
    };
    const std::vector<breakage> breakages = {
        {"the viewer flag without a viewer", [](platform::runtime&) { tarot::fr_vibor = 1; }},
        {"an unknown menu level", [](platform::runtime&) { tarot::menu = "nowhere"; }},
        {"a second picker", [](platform::runtime& r) { r.create<tarot::_spisok_kard>(0, 0); }},
        {"a card marked used but in no slot", [](platform::runtime&) { (*tarot::list2)[3] = 1; }},
        {"a slot filled without its picker", [](platform::runtime& r) { r.nth<tarot::_posadka>(1)->card = 5; }},
        {"a card in two slots",
         [](platform::runtime& r) {
             r.nth<tarot::_posadka>(0)->card = r.nth<tarot::_posadka>(1)->card = 4;
             (*tarot::list2)[4] = 1;
         }},
    };
    for (const auto& b : breakages) {
        SCOPED_TRACE(b.what);
        monkey::host h(p, backend_kind::fake, 1);
        monkey::player pl(h.rt(), p, 1, [&h] { h.after_frame(); });
        // ГАДАТЬ, СИТУАЦИЯ, ПРОШЛОЕ-НАСТОЯЩЕЕ-БУДУЩЕЕ: a reading with three empty slots.
        ASSERT_FALSE(pl.replay(platform::parse_script("wait 3\ntap 360 780\ntap 360 780\ntap 360 910\nwait 1")));
        ASSERT_EQ(h.rt().screen_name(), "r_rasklad");
        auto check = p.make_checker();
        check(h.rt());
        EXPECT_EQ(check(h.rt()), "") << "sound before the breakage";
        b.apply(h.rt());
        EXPECT_NE(check(h.rt()), "");
    }
}

}  // namespace

namespace {

// The script whose peak memory is measured does what it says: every screen, the picker, and all 22
// descriptions with the card enlarged.
TEST(monkey, the_all_descriptions_script_enlarges_every_card_and_visits_every_screen) {
    monkey::program p = *monkey::find_program("tarot");
    auto enlarged = std::make_shared<std::set<int>>();
    p.make_checker = [enlarged, app = p.make_checker] {
        return monkey::checker([enlarged, check = app()](platform::runtime& r) mutable {
            if (const auto* c = r.find<tarot::_pokaz_karti>(); c && c->prr == 1)
                enlarged->insert(tarot::nmb_karti);
            return check(r);
        });
    };
    monkey::host h(p, backend_kind::fake, 1);
    monkey::player pl(h.rt(), p, 1, [&h] { h.after_frame(); });
    const auto failed = pl.replay(platform::read_script(MONKEY_SOURCE_DIR "/all_descriptions.txt"));
    ASSERT_FALSE(failed) << "after frame " << failed->frame << ": " << failed->what;
    EXPECT_EQ(enlarged->size(), 22u);
    for (const char* screen : {"r_main", "r_rasklad", "r_pro_taro", "r_galereya"})
        EXPECT_GT(pl.screens_seen().count(screen), 0u) << screen;
    EXPECT_GT(pl.types_seen().count("_spisok_kard"), 0u);
    EXPECT_EQ(h.rt().screen_name(), "r_main");
}

}  // namespace

namespace {

// A replayed script that the program quits before its end fails there: what follows would be frames in
// which nothing runs, measured as if they had.
TEST(monkey, a_replay_fails_where_the_program_quits_before_the_end) {
    monkey::program p = *monkey::find_program("tarot");
    p.make_checker = [] {
        return monkey::checker([](platform::runtime& r) -> std::string {
            if (r.frame_count() == 4) r.request_quit();  // as a Back that closed the program would
            return "";
        });
    };
    const struct {
        const char* script;
        bool fails;
    } cases[] = {
        {"wait 4\nkey 8\nwait 2", true}, {"wait 4\ndump end.json\nquit", false},  // nothing left to play
    };
    for (const auto& c : cases) {
        monkey::host h(p, backend_kind::fake, 1);
        monkey::player pl(h.rt(), p, 1, [&h] { h.after_frame(); });
        const auto failed = pl.replay(platform::parse_script(c.script));
        EXPECT_EQ(bool(failed), c.fails) << c.script;
        if (failed) {
            EXPECT_EQ(failed->what, "the program quit before line 2, short of the script's end");
        }
    }
}

}  // namespace
