/*
 * Takes the simulated interstitial through loading, showing and closing, with the test moving the
 * backend's clock by hand and running one frame at a time. An object beneath the cover counts taps
 * and Back releases, which shows whether the input that closes the ad leaks through to the app.
 */
#include "platform/ads.hpp"
#include "platform/fake_backend.hpp"
#include "platform/runtime.hpp"

#include <gtest/gtest.h>

using namespace platform;

namespace {
// The sprite gives it a shape to be tapped; registered at the size of the whole canvas, it lies
// under the tap at 10, 10.
struct counter : object {
    int taps = 0, backs = 0;
    counter() { sprite_index = 1; }
    void on_tap() override { ++taps; }
    void on_key_release(int key) override { backs += key == key_back; }
};
}  // namespace

TEST(ads, the_simulated_interstitial_loads_shows_and_closes) {
    fake_backend gfx;
    gfx.add_sprite(1, 720, 1280);
    runtime r(gfx);
    r.add_screen("only", {});
    r.start("only");
    auto* app = r.create<counter>(0, 0);
    ads& ad = advertising();

    ad.init("", "");
    ad.load_interstitial();
    gfx.clock_ms = 10000;
    r.run_frame();
    EXPECT_FALSE(ad.interstitial_ready()) << "empty ids: never ready";

    ad.init("unit", "app");
    gfx.clock_ms = 20000;
    r.run_frame();
    ad.load_interstitial();
    // One millisecond short of the delay is not ready; one more reaches it exactly and is.
    gfx.clock_ms += ads::load_delay_ms - 1;
    r.run_frame();
    EXPECT_FALSE(ad.interstitial_ready());
    gfx.clock_ms += 1;
    r.run_frame();
    ASSERT_TRUE(ad.interstitial_ready());

    ad.show_interstitial();
    EXPECT_FALSE(ad.interstitial_ready());
    // Drops earlier drawing, so the text found below comes from the frame with the cover.
    gfx.clear_calls();
    r.run_frame();
    EXPECT_NE(gfx.drawn_text().find("Реклама"), std::string::npos);

    // The tap that closes the cover does not reach the app beneath; its release comes a frame later.
    r.push_event({input_event::kind::press, 10, 10, 0, {}});
    r.push_event({input_event::kind::release, 10, 10, 0, {}});
    r.run_frame();
    EXPECT_TRUE(ad.showing());
    r.run_frame();
    EXPECT_FALSE(ad.showing());
    EXPECT_EQ(app->taps, 0);

    // Back closes it too, and is not delivered as Back.
    ad.load_interstitial();
    // Showing used up the first ad, so a second one has to be loaded and waited for.
    gfx.clock_ms += ads::load_delay_ms;
    r.run_frame();
    ad.show_interstitial();
    r.push_event({input_event::kind::key_down, 0, 0, key_back, {}});
    r.push_event({input_event::kind::key_up, 0, 0, key_back, {}});
    r.run_frame();
    EXPECT_FALSE(ad.showing());
    // The counter counts on release, so zero means the key's release was swallowed along with its
    // press.
    EXPECT_EQ(app->backs, 0);
}
