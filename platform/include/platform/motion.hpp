#pragma once
// Decorative motion that nothing waits for, such as a glow that invites a tap. Off headless, so that a
// screen at rest stays at rest in scripted runs, tests and benchmarks, off in a run made repeatable by a
// fixed seed (a page compared with a native replay), and off where the user has asked
// for reduced motion. Off until run_program turns it on for a window or a page.
namespace platform {

bool ambient_motion();
void set_ambient_motion(bool on);
// The user asked for less motion (TAROT_REDUCED_MOTION=1; the page sets it from prefers-reduced-motion):
// what would grow goes to its end at once, and nothing glows.
bool reduced_motion();

}  // namespace platform
