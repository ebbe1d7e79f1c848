#include "window_loop.hpp"

#include "platform/frame_step.hpp"
#include "platform/stop_signal.hpp"

#include <SDL.h>

namespace platform::sdl {

void run_window_loop(runtime& r) {
    const double frame_ms = 1000.0 / 60;
    backend& gfx = r.gfx();
    double next = gfx.now_ms();
    while (!r.quit_requested() && stop_signal() == 0) {
        step_frame(r);
        if (r.frame_was_unpaced()) {
            next = gfx.now_ms();
            continue;
        }
        next += frame_ms;
        const double wait = next - gfx.now_ms();
        if (wait > 0)
            SDL_Delay(static_cast<Uint32>(wait));
        else if (wait < -frame_ms)
            next = gfx.now_ms();  // fell behind by more than a frame: do not try to catch up
    }
}

}  // namespace platform::sdl
