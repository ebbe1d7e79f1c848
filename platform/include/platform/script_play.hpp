/*
 * Turns script commands into input events queued on the runtime and steps the frames in which the
 * program can react to them. play_script runs a whole list through one script_player, which counts
 * the frames; a caller that gets its commands one at a time can call play directly. Pictures and
 * dumps leave through two callables, so how they are written stays with the caller. The same stop
 * test comes before a command, between waited frames and after a command.
 */
#pragma once
// Playing parsed script commands on a runtime; included by script.hpp.
#include "platform/dump.hpp"
#include "platform/frame_step.hpp"
#include "platform/runtime.hpp"
#include "platform/stop_signal.hpp"

#include <utility>

namespace platform {

template <class Save, class Dump>
class script_player {
public:
    script_player(runtime& r, Save save, Dump dump) : r_(r), save_(std::move(save)), dump_(std::move(dump)) {}

    // Plays one command; false once the script must stop: a quit, or a stop signal.
    bool play(const script_command& c) {
        using k = script_command::kind;
        using e = input_event::kind;
        if (stopped()) return false;
        switch (c.type) {
            case k::press:
                // Queued ahead of the press, so that the pointer is moved to the spot first.
                r_.push_event({e::move, c.x, c.y, 0, {}});
                r_.push_event({e::press, c.x, c.y, 0, {}});
                frame();
                break;
            case k::move:
                r_.push_event({e::move, c.x, c.y, 0, {}});
                frame();
                break;
            case k::release:
                // A release names no position, so it takes the runtime's current pointer.
                r_.push_event({e::release, r_.pointer_x(), r_.pointer_y(), 0, {}});
                frame();
                break;
            case k::tap:
                r_.push_event({e::move, c.x, c.y, 0, {}});
                r_.push_event({e::press, c.x, c.y, 0, {}});
                frame();
                // No stop test lies between the two frames: a tap once begun gets its release.
                r_.push_event({e::release, c.x, c.y, 0, {}});
                frame();
                break;
            case k::key:
                r_.push_event({e::key_down, 0, 0, c.number, {}});
                r_.push_event({e::key_up, 0, 0, c.number, {}});
                frame();
                break;
            case k::text:
                r_.push_event({e::text, 0, 0, 0, c.text});
                frame();
                break;
            case k::wait:
                // With wait 5 and a quit during the second frame, 2 frames run; a count of 0 runs
                // none.
                for (int i = 0; i < c.number && !stopped(); ++i) frame();
                break;
            case k::shot:
                // This frame is counted too: shot, then wait 3, gives 4.
                if (frames_ == 0) frame();  // something to show
                save_(c.text);
                break;
            case k::dump:
                if (frames_ == 0) frame();
                dump_(c.text);
                break;
            case k::quit:
                r_.request_quit();
                break;
        }
        return !stopped();
    }
    int frames() const { return frames_; }

private:
    bool stopped() const { return r_.quit_requested() || stop_signal() != 0; }
    void frame() {
        step_frame(r_);
        ++frames_;
    }

    runtime& r_;
    Save save_;
    Dump dump_;
    int frames_ = 0;
};

template <class Save, class Dump>
int play_script(runtime& r, const std::vector<script_command>& commands, Save&& save, Dump&& dump) {
    // The decayed types make the player own its callables: an lvalue is copied, a temporary moved.
    script_player<std::decay_t<Save>, std::decay_t<Dump>> player(r, std::forward<Save>(save),
                                                                 std::forward<Dump>(dump));
    for (const auto& c : commands)
        if (!player.play(c)) break;
    return player.frames();
}

template <class Save>
int play_script(runtime& r, const std::vector<script_command>& commands, Save&& save) {
    return play_script(r, commands, std::forward<Save>(save),
                       [&r](const std::string& path) { write_dump(r, path); });
}

}  // namespace platform
