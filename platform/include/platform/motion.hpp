#pragma once
// Decorative motion that nothing waits for, such as a glow that invites a tap. Off headless, so that a
// screen at rest stays at rest in scripted runs, tests and benchmarks, and off where the user has asked
// for reduced motion. Off until run_program turns it on for a window or a page.
namespace platform {

bool ambient_motion();
void set_ambient_motion(bool on);

}  // namespace platform
