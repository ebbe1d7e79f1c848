#pragma once
// The showcase on the fake backend: font f is 10 + 2f px a character and 20 + 4f px a line; the five
// sprites have the showcase's sizes.
#include "engine/markup.hpp"
#include "platform/draw.hpp"
#include "platform/fake_backend.hpp"
#include "platform/random.hpp"
#include "platform/routines.hpp"
#include "platform/runtime.hpp"
#include "showcase.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace showcase_test {

struct showcase_fixture : ::testing::Test {
    platform::fake_backend gfx;
    platform::runtime r{gfx};

    showcase_fixture() {
        ts_init();
        platform::routine_clear();
        platform::state() = {};
        platform::random_seed(1);
        gfx.add_sprite(showcase::s_keys, 64, 64);
        gfx.add_sprite(showcase::s_coin, 32, 32);
        gfx.add_sprite(showcase::s_cherry, 64, 64);
        gfx.add_sprite(showcase::s_cherries, 160, 120);
        gfx.add_sprite(showcase::s_world, 72, 72);
        showcase::add_screens(r);
    }
    ~showcase_fixture() override {
        r.typed_text().clear();
        ts_init();
        platform::routine_clear();
    }

    // Opens the screen (the first time by starting there, later by going there, so that the screen before
    // ends) and runs its first frame; the calls recorded are that frame's.
    void open(const std::string& screen) {
        if (r.screen_index() < 0) {
            r.start(screen);
        } else {
            r.goto_screen(screen);
            frame();
        }
        frame();
    }
    void frame() {
        gfx.clear_calls();
        r.run_frame();
    }
    void send(platform::input_event e) {
        r.push_event(std::move(e));
        frame();
    }
    void key(int code) {
        r.push_event({platform::input_event::kind::key_down, 0, 0, code, {}});
        send({platform::input_event::kind::key_up, 0, 0, code, {}});
    }
    void press(double x, double y) { send({platform::input_event::kind::press, x, y, 0, {}}); }
    void move(double x, double y) { send({platform::input_event::kind::move, x, y, 0, {}}); }
    void release(double x, double y) { send({platform::input_event::kind::release, x, y, 0, {}}); }
    void type(const std::string& text) { send({platform::input_event::kind::text, 0, 0, 0, text}); }

    // The text call that draws byte `at` of the first run of text calls that spells exactly `context`, whether
    // the text was drawn in whole words or character by character (effects on). Fails the test when none.
    platform::draw_call text_call(const std::string& context, std::size_t at = 0) const {
        const auto texts = gfx.texts();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            std::string joined;
            std::vector<std::size_t> starts;
            for (std::size_t j = i; j < texts.size() && joined.size() < context.size(); ++j) {
                starts.push_back(joined.size());
                joined += texts[j].text;
            }
            if (joined != context) continue;
            std::size_t k = 0;
            while (k + 1 < starts.size() && starts[k + 1] <= at) ++k;
            return texts[i + k];
        }
        ADD_FAILURE() << "nothing drawn spells \"" << context << "\"";
        return {};
    }
    // The middle of what a text call drew (drawn left-aligned), from the fake metrics.
    static std::pair<double, double> middle_of(const platform::draw_call& c) {
        const double h = platform::fake_backend::font_line_height(c.font);
        const double top = c.y - (c.valign == 1 ? h / 2 : c.valign == 2 ? h : 0);
        return {c.x + platform::fake_backend::char_width(c.font) / 2, top + h / 2};
    }
    bool drew(const std::string& text) const {
        for (const auto& c : gfx.texts())
            if (c.text == text) return true;
        return false;
    }
    std::vector<platform::draw_call> calls_of(platform::draw_call::kind k) const {
        std::vector<platform::draw_call> out;
        for (const auto& c : gfx.calls)
            if (c.type == k) out.push_back(c);
        return out;
    }
};

}  // namespace showcase_test
