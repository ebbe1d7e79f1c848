#pragma once
// The desktop window's host: frames at a fixed 60 a second until the program quits or a stop signal
// (stop_signal.hpp) comes; a screen's frames that need not wait for the display (runtime::set_unpaced)
// one after another.
#include "platform/runtime.hpp"

namespace platform::sdl {

// Between frames it only sleeps: a frame that would show what is on screen is not drawn (see step_frame),
// so an idle window costs next to nothing. A renderer with vsync has already waited in presenting.
void run_window_loop(runtime& r);

}  // namespace platform::sdl
