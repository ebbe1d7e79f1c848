// The browser host: one frame of the program per animation frame of the page (no ASYNCIFY: nothing
// waits), with the page told of each frame, of each picture it shows and of a request to quit; a WebGL
// context that comes back after a loss gets a new renderer.
#include "browser_host.hpp"

#include "browser_page.hpp"
#include "platform/dump.hpp"
#include "platform/frame_step.hpp"

#include <emscripten.h>

#include <string>

namespace platform::sdl::browser {

namespace {

struct program {
    std::unique_ptr<sdl_backend> gfx;
    std::unique_ptr<runtime> r;  // after gfx: it draws into it
};
program* running = nullptr;  // the page's for good, once run

void frame(void* arg) {
    auto& p = *static_cast<program*>(arg);
    step_frame(*p.r);
    if (p.gfx->frame_presented()) page::presented(p.r->screen_name());
    page::frame_done(p.r->quit_requested(), p.r->at_top_level());
}

}  // namespace

void run(std::unique_ptr<runtime> r, std::unique_ptr<sdl_backend> gfx) {
    running = new program{std::move(gfx), std::move(r)};
    page::on_context_restored([] { page::renew_after_lost_context([] { running->gfx->renew_renderer(); }); });
    emscripten_set_main_loop_arg(frame, running, 0, false);
}

}  // namespace platform::sdl::browser

// Test-only: the scene dump of the running program (dump.hpp), for the browser tests; the text lasts until
// the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tarot_host_test_dump() {
    static std::string text;
    text = platform::sdl::browser::running ? platform::dump_json(*platform::sdl::browser::running->r) : "";
    return text.c_str();
}
