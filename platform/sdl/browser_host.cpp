// The browser host: one frame of the program per animation frame of the page (no ASYNCIFY: nothing
// waits), with the page told of each frame, of each picture it shows and of a request to quit; a WebGL
// context that comes back after a loss gets a new renderer.
#include "browser_host.hpp"

#include "browser_page.hpp"
#include "platform/dump.hpp"
#include "platform/frame_step.hpp"
#include "platform/semantics.hpp"

#include <emscripten.h>

#include <string>

namespace platform::sdl::browser {

namespace {

struct program {
    std::unique_ptr<sdl_backend> gfx;
    std::unique_ptr<runtime> r;  // after gfx: it draws into it
    int canvas_w, canvas_h;
    std::string semantics;  // as the page mirrors it now
};
program* running = nullptr;  // the page's for good, once run

void frame(void* arg) {
    auto& p = *static_cast<program*>(arg);
    step_frame(*p.r);
    for (const std::string& news : p.r->take_announcements()) page::announce(news);
    if (p.gfx->frame_presented()) {
        // Only a frame that shows something new can mean something new; the page hears of a change only.
        if (std::string now = semantics_json(describe_screen(*p.r, p.canvas_w, p.canvas_h)); now != p.semantics) {
            p.semantics = std::move(now);
            page::semantics(p.semantics);
        }
        page::presented(p.r->screen_name());
    }
    page::frame_done(p.r->quit_requested(), p.r->at_top_level());
}

}  // namespace

void run(std::unique_ptr<runtime> r, std::unique_ptr<sdl_backend> gfx, int canvas_w, int canvas_h) {
    running = new program{std::move(gfx), std::move(r), canvas_w, canvas_h, {}};
    page::on_context_restored([] { page::renew_after_lost_context([] { running->gfx->renew_renderer(); }); });
    emscripten_set_main_loop_arg(frame, running, 0, false);
}

}  // namespace platform::sdl::browser

// A tap at (x, y) on the canvas, as a finger would give it: the page's mirror of the screen activates
// what it stands for this way.
extern "C" EMSCRIPTEN_KEEPALIVE void tarot_host_tap(double x, double y) {
    auto* p = platform::sdl::browser::running;
    if (!p) return;
    for (const auto kind : {platform::input_event::kind::press, platform::input_event::kind::release}) {
        platform::input_event e;
        e.type = kind;
        e.x = x;
        e.y = y;
        p->r->push_event(e);
    }
}

// Test-only: the scene dump of the running program (dump.hpp), for the browser tests; the text lasts until
// the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tarot_host_test_dump() {
    static std::string text;
    text = platform::sdl::browser::running ? platform::dump_json(*platform::sdl::browser::running->r) : "";
    return text.c_str();
}
