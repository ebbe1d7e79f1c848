#pragma once
// The browser's frame loop: the page's event loop runs the program's start-up and then its frames, so
// what start-up makes is handed over and lives as long as the page. Only in the site's build
// (TAROT_WEB_PAGE).
#include "start_up.hpp"

#include <memory>
#include <string>
#include <vector>

namespace platform::sdl::browser {

// Returns at once; main then returns to the page. Start-up runs in turns of the page's event loop of a
// few milliseconds each: the steps, then the work the first screen asked for before its first frame.
// The frames follow, one an animation frame, the first shown once its art is composed. A step that
// throws stops the program with its message, in the console and on the page, as `name: what`. The
// canvas's size places the page's mirror of the screen over it.
void run(std::unique_ptr<program_parts> parts, std::vector<start_step> steps, std::string name, int canvas_w,
         int canvas_h);

}  // namespace platform::sdl::browser
