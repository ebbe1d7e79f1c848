// Full round trips through every screen and layer of the app: each spread read to the end, the viewer
// from a slot and from the gallery, the about page. Afterwards the live objects, render targets, SDL
// textures and laid-out texts are back where they started. The app's invariants are checked after every
// frame on the way. ROUNDTRIPS in the environment sets the number of trips (default 100 on the fake
// backend, 3 on SDL).
#include "content/deck.hpp"
#include "engine/layout.hpp"
#include "globals.hpp"
#include "host.hpp"
#include "platform/ads.hpp"
#include "platform/random.hpp"
#include "screens/galereya.hpp"
#include "screens/opisanie_karti.hpp"
#include "screens/pro_taro.hpp"
#include "screens/rasklad.hpp"
#include "screens/spisok_kard.hpp"
#include "texture_count.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

using namespace tarot;

int trips_wanted(int fallback) {
    const char* env = std::getenv("ROUNDTRIPS");
    return env && std::atoi(env) > 0 ? std::atoi(env) : fallback;
}

struct counts {
    long long objects = 0, targets = 0, textures = 0;
    std::size_t layouts = 0;
    bool operator==(const counts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const counts& c) {
    return out << c.objects << " objects, " << c.targets << " render targets, " << c.textures << " textures, "
               << c.layouts << " laid-out texts";
}

// The menu path to each spread from the top level: the level buttons' y, then the spread button's y.
struct spread_path {
    const char* id;
    std::vector<double> taps;
};
const std::vector<spread_path> spread_paths = {
    {"ciganskiy", {780, 1040}},
    {"odna karta situaciya", {780, 780, 780}},
    {"p n b", {780, 780, 910}},
    {"chto delat", {780, 780, 1040}},
    {"analiz", {780, 780, 1170}},
    {"odna karta otnosheniya", {780, 910, 780}},
    {"tri karti otnosheniya", {780, 910, 910}},
    {"piramida", {780, 910, 1040}},
};

class round_trip {
public:
    round_trip(monkey::backend_kind kind)
        : program_(*monkey::find_program("tarot")),
          h_(program_, kind, deck_seed),
          player_(h_.rt(), program_, 1, [this] { h_.after_frame(); }) {
        play("wait 3");
    }

    platform::runtime& r() { return h_.rt(); }
    std::uint64_t frames() const { return player_.frames(); }

    counts now() {
        counts c;
        r().each_object([&](const platform::object&) { ++c.objects; });
        if (auto* f = h_.fake()) c.targets = f->live_targets();
        if (h_.sdl()) {
            c.targets = live_sdl_target_textures();
            c.textures = live_sdl_textures();
        }
        c.layouts = engine::live_layouts();
        return c;
    }

    // Every screen and layer once; stops at the first thing that goes wrong. Every trip deals the same
    // decks, so it draws the same card faces and leaves the sprite cache as the one before it did.
    void trip() {
        platform::random_fix(deck_seed);
        for (const auto& s : spread_paths) {
            read_spread(s);
            if (::testing::Test::HasFatalFailure()) return;
        }
        gallery();
        if (::testing::Test::HasFatalFailure()) return;
        about();
    }

    void play(const std::string& script) {
        const auto failed = player_.replay(platform::parse_script(script));
        ASSERT_FALSE(failed) << "after frame " << failed->frame << ": " << failed->what;
    }
    void tap(double x, double y) { play("tap " + std::to_string(x) + " " + std::to_string(y)); }
    void back() { play("key 8"); }

private:
    // Back until the menu's top level; an interstitial shown on leaving a spread is closed by Back too.
    void to_top_level() {
        for (int i = 0;
             i < 6 && !(r().screen_name() == "r_main" && menu == "start" && !platform::advertising().showing());
             ++i)
            back();
        play("wait 1");
        ASSERT_EQ(r().screen_name(), "r_main");
        ASSERT_EQ(menu, "start");
    }

    void read_spread(const spread_path& s) {
        to_top_level();
        for (double y : s.taps) tap(360, y);
        play("wait 1");
        ASSERT_EQ(r().screen_name(), "r_rasklad") << s.id;
        ASSERT_EQ(rasklad, s.id);
        auto* c = r().find<_contr_rasklad>();
        ASSERT_NE(c, nullptr);
        for (int i = 0; i < r().count<_posadka>(); ++i) {
            const _posadka* slot = r().nth<_posadka>(i);
            const int position = slot->nmb;
            tap(slot->x, slot->y);
            ASSERT_TRUE(r().exists<_spisok_kard>()) << s.id << " position " << position + 1;
            const _kards* pick = nullptr;
            for (int k = 0; const _kards* card = r().nth<_kards>(k); ++k)
                if (card->pokazat == 0 && card->y < 1200) {
                    pick = card;
                    break;
                }
            ASSERT_NE(pick, nullptr);
            const int number = pick->nmb;
            tap(pick->x, pick->y);
            ASSERT_EQ(r().nth<_posadka>(i)->card, number);
            play("wait 9");
            tap(600, 1200);  // the release closes the picker once its copy has grown
            ASSERT_FALSE(r().exists<_spisok_kard>());
        }
        ASSERT_EQ(c->vsekarti, 1) << s.id;
        // The viewer from a slot: enlarge the card, shrink it, scroll, close.
        const _posadka* first = r().nth<_posadka>(0);
        tap(first->x, first->y);
        ASSERT_TRUE(r().exists<_opisanie_karti>());
        play("wait 2");
        ASSERT_NE(op_karti_txt, nullptr);
        viewer_round();
        back();
        ASSERT_FALSE(r().exists<_opisanie_karti>());
        back();
        play("wait 1");
        ASSERT_EQ(r().screen_name(), "r_main");
    }

    void viewer_round() {
        tap(360, 360);
        ASSERT_EQ(r().find<_pokaz_karti>()->prr, 1) << "enlarged";
        tap(100, 1100);
        ASSERT_EQ(r().find<_pokaz_karti>()->prr, 0);
        play("press 360 1000\nmove 360 900\nmove 360 300\nrelease");
        ASSERT_LT(r().find<_pokaz_karti>()->y, 360);
    }

    void gallery() {
        to_top_level();
        tap(360, 1040);
        ASSERT_EQ(r().screen_name(), "r_galereya");
        play("press 360 1200\nmove 360 1100\nmove 360 500\nrelease\nwait 1");
        const _galereya_karti* card = r().nth<_galereya_karti>(5);
        ASSERT_LT(card->y, card->starty);
        tap(card->x, card->y);
        ASSERT_TRUE(r().exists<_opisanie_karti>());
        play("wait 2");
        ASSERT_EQ(nmb_karti, card->nmb);
        viewer_round();
        back();
        ASSERT_FALSE(r().exists<_opisanie_karti>());
        back();
        play("wait 1");
        ASSERT_EQ(r().screen_name(), "r_main");
    }

    void about() {
        to_top_level();
        tap(360, 910);
        ASSERT_EQ(r().screen_name(), "r_pro_taro");
        play("press 360 1000\nmove 360 400\nrelease");
        ASSERT_EQ(r().find<_pro_taro>()->y, -600);
        ASSERT_TRUE(h_.gfx().target_exists(r().find<_pro_taro>()->ftext.surface)) << "its picture is made";
        back();
        play("wait 1");
        ASSERT_EQ(r().screen_name(), "r_main");
    }

    static constexpr std::uint64_t deck_seed = 20240601;
    const monkey::program& program_;
    monkey::host h_;
    monkey::player player_;
};

void run_trips(monkey::backend_kind kind, int trips) {
    round_trip t(kind);
    t.trip();  // the first trip composes the sprites and glyphs that later trips reuse
    if (::testing::Test::HasFatalFailure()) return;
    const counts before = t.now();
    const std::uint64_t frames_before = t.frames();
    for (int i = 0; i < trips; ++i) {
        t.trip();
        if (::testing::Test::HasFatalFailure()) {
            ADD_FAILURE() << "in trip " << i + 1;
            return;
        }
    }
    const counts after = t.now();
    std::cout << trips << " round trips of " << (t.frames() - frames_before) / trips << " frames: before "
              << before << "; after " << after << std::endl;
    EXPECT_EQ(before, after);
}

TEST(full_round_trips, every_screen_and_layer_leaves_nothing_behind_on_the_fake_backend) {
    run_trips(monkey::backend_kind::fake, trips_wanted(100));
}

TEST(full_round_trips, every_screen_and_layer_leaves_no_texture_behind_on_sdl) {
    run_trips(monkey::backend_kind::sdl, trips_wanted(3));
}

}  // namespace
