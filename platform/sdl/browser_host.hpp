#pragma once
// The browser's frame loop: the page's animation frames run the program's frames, so the program's
// runtime and backend are handed over and live as long as the page. Only in the site's build (TAROT_WEB_PAGE).
#include "platform/runtime.hpp"
#include "platform/sdl_backend.hpp"

#include <memory>

namespace platform::sdl::browser {

// Starts the frames and returns at once; main then returns to the page. The canvas's size places the
// page's mirror of the screen over it.
void run(std::unique_ptr<runtime> r, std::unique_ptr<sdl_backend> gfx, int canvas_w, int canvas_h);

}  // namespace platform::sdl::browser
