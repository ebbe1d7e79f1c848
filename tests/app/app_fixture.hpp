#pragma once
// The app on the fake backend with the real manifest's sprite sizes: started, on the main menu, and
// played the way a user plays it (taps, drags, Back) through the script commands.
#include "content/deck.hpp"
#include "globals.hpp"
#include "platform/ads.hpp"
#include "platform/assets.hpp"
#include "platform/draw.hpp"
#include "platform/fake_backend.hpp"
#include "platform/runtime.hpp"
#include "platform/script.hpp"
#include "screens/screens.hpp"
#include "sprites.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app_test {

struct app_fixture : ::testing::Test {
    platform::fake_backend gfx;
    platform::runtime r{gfx};

    app_fixture() {
        const std::string assets = std::string(TAROT_SOURCE_DIR) + "/assets";
        platform::install_assets(
            platform::read_manifest(assets + "/manifest.txt", assets, TAROT_FONT_DIR_FOR_TESTS), gfx);
        platform::state() = {};
        tarot::add_screens(r);
        r.start("r_loader");
        frames(2);  // the loader opens the menu on its second frame
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) r.run_frame();
    }
    // Plays script commands ("tap 360 780", "key 8", ...), one a line.
    // Fails the test when the app quits before the script's last line.
    void play(const std::string& script) {
        const auto commands = platform::parse_script(script);
        EXPECT_EQ(platform::play_script(
                      r, commands, [](const std::string&) {}, [](const std::string&) {}),
                  platform::script_frames(commands))
            << "the app quit before the end of:\n"
            << script;
    }
    void tap(double x, double y) { play("tap " + std::to_string(x) + " " + std::to_string(y)); }
    void back() { play("key 8"); }
    // A press at (x, y0), a move to (x, y1), and a release there: three frames.
    void drag(double x, double y0, double y1) {
        play("press " + std::to_string(x) + " " + std::to_string(y0) + "\nmove " + std::to_string(x) + " " +
             std::to_string(y1) + "\nrelease");
    }

    template <class T>
    std::vector<T*> all() const {
        std::vector<T*> out;
        for (int i = 0; T* o = r.nth<T>(i); ++i) out.push_back(o);
        return out;
    }
    // The sprite draws of the last frame with this sprite id.
    std::vector<platform::draw_call> sprite_draws(int id) const {
        std::vector<platform::draw_call> out;
        for (const auto& c : gfx.calls)
            if (c.type == platform::draw_call::kind::sprite && c.id == id) out.push_back(c);
        return out;
    }
    // Runs one frame with nothing happening, recording only its draws.
    void draw_frame() {
        gfx.clear_calls();
        r.run_frame();
    }
};

}  // namespace app_test
