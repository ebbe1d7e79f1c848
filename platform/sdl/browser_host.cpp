// The browser host: start-up in short turns of the page's event loop, then one frame of the program per
// animation frame (no ASYNCIFY: nothing waits), with the page told of each frame, of each picture it shows
// and of a request to quit; a WebGL context that comes back after a loss gets a new renderer.
#include "browser_host.hpp"

#include "browser_page.hpp"
#include "platform/dump.hpp"
#include "platform/frame_step.hpp"
#include "platform/semantics.hpp"

#include <emscripten.h>

#include <iostream>
#include <string>

namespace platform::sdl::browser {

namespace {

struct program {
    std::unique_ptr<program_parts> parts;
    std::vector<start_step> steps;
    std::size_t step = 0;  // the one under way
    std::string name;
    int canvas_w, canvas_h;
    bool started = false;
    bool holding = false;   // the last frame waits for its art before it is shown
    std::string semantics;  // as the page mirrors it now
};
program* running = nullptr;  // the page's for good, once started

// A turn of the page's event loop may take this long with start-up: a task under 50 ms even on a phone
// four times slower than this machine, so that the page answers a tap at once.
constexpr double turn_ms = 8;

// Start-up in one turn; returns when it is all done or the turn's time is up. A step's next piece is
// taken to cost what its last one did, and waits for the next turn when that would overrun this one. The
// next turn comes as soon as the page has handled what waits (EM_TIMING_SETIMMEDIATE), the frames at
// animation frames.
void start_some(program& p) {
    const double begun = emscripten_get_now(), until = begun + turn_ms;
    try {
        for (double now = begun, last = 0; p.step < p.steps.size();) {
            if (now > begun && now + last > until) return;
            if (p.steps[p.step]()) ++p.step;
            const double then = emscripten_get_now();
            last = then - now;
            now = then;
            if (now >= until) return;
        }
        if (!p.parts->r->do_work(until - emscripten_get_now())) return;
    } catch (const std::exception& e) {
        emscripten_cancel_main_loop();
        std::cerr << p.name << ": " << e.what() << "\n";
        page::failed(p.name + ": " + e.what());
        return;
    }
    p.steps.clear();
    p.started = true;
    running = &p;
    p.parts->gfx->hold_first_frame_for_art();
    page::on_context_restored(
        [] { page::renew_after_lost_context([] { running->parts->gfx->renew_renderer(); }); });
    emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
}

void frame(void* arg) {
    auto& p = *static_cast<program*>(arg);
    if (!p.started) return start_some(p);
    sdl_backend& gfx = *p.parts->gfx;
    runtime& r = *p.parts->r;
    if (p.holding) {
        if (!gfx.show_held_frame()) return;
        p.holding = false;
    } else {
        page::deliver_chosen_file();
        step_frame(r);
        if (!gfx.show_held_frame()) {
            p.holding = true;  // the rest of this frame once it is shown
            return;
        }
    }
    for (const std::string& news : r.take_announcements()) page::announce(news);
    if (gfx.frame_presented()) {
        // Only a frame that shows something new can mean something new; the page hears of a change only.
        if (std::string now = semantics_json(describe_screen(r, p.canvas_w, p.canvas_h)); now != p.semantics) {
            p.semantics = std::move(now);
            page::semantics(p.semantics);
        }
        page::presented(r.screen_name());
    }
    page::frame_done(r.quit_requested(), r.at_top_level());
}

}  // namespace

void run(std::unique_ptr<program_parts> parts, std::vector<start_step> steps, std::string name, int canvas_w,
         int canvas_h) {
    auto* p =
        new program{std::move(parts), std::move(steps), 0, std::move(name), canvas_w, canvas_h, false, false, {}};
    emscripten_set_main_loop_arg(frame, p, 0, false);
    emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
}

}  // namespace platform::sdl::browser

// A tap at (x, y) on the canvas, as a finger would give it: the page's mirror of the screen activates
// what it stands for this way.
extern "C" EMSCRIPTEN_KEEPALIVE void tarot_host_tap(double x, double y) {
    auto* p = platform::sdl::browser::running;
    if (!p) return;  // still starting
    for (const auto kind : {platform::input_event::kind::press, platform::input_event::kind::release}) {
        platform::input_event e;
        e.type = kind;
        e.x = x;
        e.y = y;
        p->parts->r->push_event(e);
    }
}

// Test-only: the scene dump of the running program (dump.hpp), for the browser tests; the text lasts until
// the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tarot_host_test_dump() {
    static std::string text;
    text = platform::sdl::browser::running ? platform::dump_json(*platform::sdl::browser::running->parts->r) : "";
    return text.c_str();
}
