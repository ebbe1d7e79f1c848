// Scripts as the programs take them from --script: any text through the parser, and whatever it accepts
// played on a runtime with the fake backend and two small screens, whose object answers taps, keys and
// typed text. A rejected script must be rejected with a script_error; a shot or a dump writes nothing
// (the dump is made, to be thrown away), and a wait plays at most a few frames, so that a script that
// asks for a billion frames is not a hang.
#include "platform/draw.hpp"
#include "platform/dump.hpp"
#include "platform/fake_backend.hpp"
#include "platform/runtime.hpp"
#include "platform/script.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int max_wait = 3;

// Taps and Enter go forward, Back goes back, Tab sets a timer that destroys it; it draws the typed text.
struct pad : platform::object {
    void on_create() override { sprite_index = 0; }
    void on_tap() override { platform::rt().goto_next(); }
    void on_key_press(int key) override {
        if (key == platform::key_back) platform::rt().goto_previous();
        if (key == platform::key_enter) platform::rt().goto_next();
        if (key == platform::key_tab) set_timer(0, 2);
    }
    void on_timer(int) override { destroy(); }
    void on_draw() override {
        platform::draw_sprite(sprite_index, 0, x, y);
        platform::draw_text(x, y, platform::rt().typed_text());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<platform::script_command> commands;
    try {
        commands = platform::parse_script(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const platform::script_error&) {
        return 0;  // a clear message for a bad line is what the parser owes
    }
    for (auto& c : commands)
        if (c.type == platform::script_command::kind::wait) c.number = std::min(c.number, max_wait);

    platform::fake_backend gfx;
    gfx.add_sprite(0, 200, 100);
    platform::runtime rt(gfx);
    rt.add_screen("first", [] { platform::rt().create<pad>(100, 200); });
    rt.add_screen("second", [] {
        platform::rt().create<pad>(300, 600);
        platform::rt().create<pad>(0, 0);
    });
    rt.start("first");
    platform::play_script(
        rt, commands, [](const std::string&) {}, [&rt](const std::string&) { (void)platform::dump_json(rt); });
    platform::set_backend(nullptr);
    return 0;
}
