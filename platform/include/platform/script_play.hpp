#pragma once
// Playing a parsed script on a runtime; included by script.hpp.
#include "platform/dump.hpp"
#include "platform/frame_step.hpp"
#include "platform/runtime.hpp"

namespace platform {

template <class Save, class Dump>
int play_script(runtime& r, const std::vector<script_command>& commands, Save&& save, Dump&& dump) {
    using k = script_command::kind;
    using e = input_event::kind;
    int frames = 0;
    auto frame = [&] {
        step_frame(r);
        ++frames;
    };
    for (const auto& c : commands) {
        if (r.quit_requested()) break;
        switch (c.type) {
            case k::press:
                r.push_event({e::move, c.x, c.y, 0, {}});
                r.push_event({e::press, c.x, c.y, 0, {}});
                frame();
                break;
            case k::move:
                r.push_event({e::move, c.x, c.y, 0, {}});
                frame();
                break;
            case k::release:
                r.push_event({e::release, r.pointer_x(), r.pointer_y(), 0, {}});
                frame();
                break;
            case k::tap:
                r.push_event({e::move, c.x, c.y, 0, {}});
                r.push_event({e::press, c.x, c.y, 0, {}});
                frame();
                r.push_event({e::release, c.x, c.y, 0, {}});
                frame();
                break;
            case k::key:
                r.push_event({e::key_down, 0, 0, c.number, {}});
                r.push_event({e::key_up, 0, 0, c.number, {}});
                frame();
                break;
            case k::text:
                r.push_event({e::text, 0, 0, 0, c.text});
                frame();
                break;
            case k::wait:
                for (int i = 0; i < c.number && !r.quit_requested(); ++i) frame();
                break;
            case k::shot:
                if (frames == 0) frame();  // something to show
                save(c.text);
                break;
            case k::dump:
                if (frames == 0) frame();
                dump(c.text);
                break;
            case k::quit:
                r.request_quit();
                break;
        }
    }
    return frames;
}

template <class Save>
int play_script(runtime& r, const std::vector<script_command>& commands, Save&& save) {
    return play_script(r, commands, std::forward<Save>(save),
                       [&r](const std::string& path) { write_dump(r, path); });
}

}  // namespace platform
