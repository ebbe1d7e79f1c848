// Random play on the SDL backend with every render target lost every 7 frames: nothing crashes or breaks
// an invariant, and afterwards the about page and the showcase's cached text draw exactly as after the same
// play that never lost a target, in frames right after a loss and between losses.
#include "globals.hpp"
#include "host.hpp"
#include "platform/ads.hpp"
#include "screens/pro_taro.hpp"
#ifdef MONKEY_HAS_SHOWCASE
#include "screens/o_test.hpp"
#endif

#include <gtest/gtest.h>

#include <vector>

namespace {

using monkey::backend_kind;
using frame_pixels = std::vector<unsigned>;

constexpr int lose_every = 7;
constexpr int compared = lose_every + 1;  // so that a loss falls inside, wherever the frames start

frame_pixels canvas(monkey::host& h, const monkey::program& p) {
    frame_pixels px;
    px.reserve(static_cast<std::size_t>(p.canvas_w) * static_cast<std::size_t>(p.canvas_h));
    for (int y = 0; y < p.canvas_h; ++y)
        for (int x = 0; x < p.canvas_w; ++x) px.push_back(h.sdl()->pixel(x, y) & 0xFFFFFF);  // what shows
    return px;
}

int differing(const frame_pixels& a, const frame_pixels& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
}

void play(monkey::player& pl, const std::string& script) {
    const auto failed = pl.replay(platform::parse_script(script));
    ASSERT_FALSE(failed) << "after frame " << failed->frame << ": " << failed->what;
}

// The same random play twice, once losing every target every 7 frames; then `home` brings the program
// to where `reach` starts, and the frames of `reach` must match. The sprite cache composes images at sizes
// that depend on what was drawn before, so the run that loses nothing, not a fresh one, is the reference.
struct lost_target_run {
    const monkey::program& p;
    std::string reach;                                         // to the screen compared
    std::function<void(monkey::player&, monkey::host&)> home;  // from wherever play ended to that start
    std::function<int(platform::runtime&)> picture;            // the compared picture's render target
    int allowed = 0;                                           // differing pixels let pass: see below

    struct seen {
        std::vector<frame_pixels> frames;
        std::vector<int> pictures;  // the picture's render target, each change of it
    };

    seen play_and_reach(std::uint64_t seed, std::uint64_t frames, bool losing) {
        seen out;
        monkey::host h(p, backend_kind::sdl, seed);
        if (losing) h.rt().lose_targets_every(lose_every);
        monkey::player pl(h.rt(), p, seed);
        const auto failed = pl.play(frames);
        EXPECT_FALSE(failed) << "seed " << seed << ", after frame " << failed->frame << ": " << failed->what;
        if (failed) return out;
        home(pl, h);
        play(pl, "move 0 0\n" + reach);
        for (int i = 0; i < compared && !::testing::Test::HasFatalFailure(); ++i) {
            play(pl, "wait 1");
            out.frames.push_back(canvas(h, p));
            if (out.pictures.empty() || out.pictures.back() != picture(h.rt()))
                out.pictures.push_back(picture(h.rt()));
        }
        return out;
    }

    void run(std::uint64_t seed, std::uint64_t frames) {
        const seen expected = play_and_reach(seed, frames, false);
        const seen lost = play_and_reach(seed, frames, true);
        ASSERT_EQ(expected.frames.size(), static_cast<std::size_t>(compared));
        ASSERT_EQ(lost.frames.size(), static_cast<std::size_t>(compared));
        for (int i = 0; i < compared; ++i)
            EXPECT_LE(
                differing(lost.frames[static_cast<std::size_t>(i)], expected.frames[static_cast<std::size_t>(i)]),
                allowed)
                << "compared frame " << i;
        EXPECT_EQ(expected.pictures.size(), 1u) << "without losses the picture stays";
        EXPECT_GE(lost.pictures.size(), 2u) << "the picture was lost and made again while it was compared";
        for (int id : lost.pictures) EXPECT_GE(id, 0);
    }
};

TEST(lost_targets, the_about_page_draws_the_same_after_random_play_that_keeps_losing_them) {
    const monkey::program& tarot = *monkey::find_program("tarot");
    lost_target_run t{tarot, "wait 3\ntap 360 910\nwait 1",
                      [](monkey::player& pl, monkey::host& h) {
                          // Back to the menu's top level; Back also closes an interstitial.
                          play(pl, "release");
                          for (int i = 0; i < 8 && !(h.rt().screen_name() == "r_main" && tarot::menu == "start" &&
                                                     !platform::advertising().showing());
                               ++i)
                              play(pl, "key 8");
                          ASSERT_EQ(h.rt().screen_name(), "r_main");
                          ASSERT_EQ(tarot::menu, "start");
                      },
                      [](platform::runtime& r) {
                          const auto* page = r.find<tarot::_pro_taro>();
                          return page ? page->ftext.surface : -1;
                      }};
    t.run(7, 4000);
}

TEST(lost_targets, the_showcase_cached_text_draws_the_same_after_random_play_that_keeps_losing_them) {
#ifndef MONKEY_HAS_SHOWCASE
    GTEST_SKIP() << "the showcase is not built";
#else
    const monkey::program* showcase = monkey::find_program("showcase");
    lost_target_run t{*showcase, "wait 2",
                      [](monkey::player& pl, monkey::host& h) {
                          // Tab steps back, from free play to its example screen and then to the first.
                          play(pl, "release");
                          for (int i = 0; i < 30 && h.rt().screen_index() != 0; ++i) play(pl, "key 9\nwait 1");
                          ASSERT_EQ(h.rt().screen_name(), "r_test");
                          play(pl, "key 13\nwait 1\nkey 9");  // entered afresh, as on the fresh run
                      },
                      [](platform::runtime& r) {
                          const auto* example = r.find<showcase::o_test>();
                          return example ? example->txt_s.surface : -1;
                      }};
    // Images inside a picture are composed at the same level whenever the picture is made, so a picture
    // made again after a loss is the same to the pixel (it once differed at the coins' edges).
    t.allowed = 0;
    t.run(7, 4000);
#endif
}

}  // namespace
