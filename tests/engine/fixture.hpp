#pragma once
// The engine on the fake backend: font f is 10 + 2f px a character and 20 + 4f px a line.
#include "engine/layout.hpp"
#include "engine/markup.hpp"
#include "engine/metrics.hpp"
#include "platform/draw.hpp"
#include "platform/fake_backend.hpp"
#include "platform/random.hpp"
#include "platform/routines.hpp"
#include "platform/runtime.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine_test {

// Sprites of the tests.
constexpr int wide = 4;    // 200 x 100
constexpr int square = 5;  // 40 x 40
constexpr int coin = 1;    // 24 x 24

struct engine_fixture : ::testing::Test {
    platform::fake_backend gfx;
    platform::runtime rt{gfx};

    engine_fixture() {
        ts_init();
        platform::routine_clear();
        platform::state() = {};
        platform::random_seed(1);
        gfx.add_sprite(wide, 200, 100);
        gfx.add_sprite(square, 40, 40);
        gfx.add_sprite(coin, 24, 24);
    }
    ~engine_fixture() override {
        ts_init();
        platform::routine_clear();
    }

    // The pointer, as the runtime reports it during the next draws.
    void pointer(platform::input_event::kind k, double x, double y) {
        platform::input_event e;
        e.type = k;
        e.x = x;
        e.y = y;
        rt.push_event(e);
        rt.run_frame();
        gfx.clear_calls();
    }
    void move_to(double x, double y) { pointer(platform::input_event::kind::move, x, y); }
    void press_at(double x, double y) { pointer(platform::input_event::kind::press, x, y); }
    void release_at(double x, double y) { pointer(platform::input_event::kind::release, x, y); }

    std::vector<platform::draw_call> calls_of(platform::draw_call::kind k) const {
        std::vector<platform::draw_call> out;
        for (const auto& c : gfx.calls)
            if (c.type == k) out.push_back(c);
        return out;
    }
};

// Tokens written out: strings quoted, numbers as the markup writes them.
inline std::string dump(const token_array& tokens) {
    std::string out;
    for (const auto& t : tokens) {
        if (!out.empty()) out += ' ';
        if (const auto* s = std::get_if<std::string>(&t))
            out += '"' + *s + '"';
        else
            out += engine::number_text(std::get<double>(t));
    }
    return out;
}

// The strings of a line joined: what it shows.
inline std::string shown(const line_record& line) {
    std::string out;
    for (const auto& t : line.tokens)
        if (const auto* s = std::get_if<std::string>(&t)) out += *s;
    return out;
}

}  // namespace engine_test
