#pragma once
// One frame of a running program, the same for every host: the window's loop, the headless script player
// and the browser's animation frame all call it.
#include "platform/runtime.hpp"

namespace platform {

// Runs one frame: input, timers, updates, draws, and presenting, which the backend skips when the picture
// would not change.
//
// Test affordance: when the environment variable TAROT_FRAME_LOG names a file, each frame appends a line
// "<frame> <ms from the program's start to the frame's> <1 presented | 0 unchanged, not presented>
// <ms the frame took> <the screen it drew> <1 all its art drawn | 0 some still being made>
// <its end on the system clock, ms since 1970>". The program's start is when its static objects are
// made, before main; the last field lets a launcher time the run from before the program was loaded.
void step_frame(runtime& r);

}  // namespace platform
