// The clock, opening a URL, and typing.
#include "backend_state.hpp"

#include <cstdio>
#include <string>

namespace platform::sdl {

// Headless runs go as fast as they can, so their clock counts frames at 60 a second: a scripted run then
// behaves the same however fast the machine is (an interstitial is ready after the same frame).
double sdl_backend::now_ms() {
    if (impl_->opts.headless) return static_cast<double>(impl_->frames_shown) * (1000.0 / 60);
    return static_cast<double>(SDL_GetTicks64() - impl_->start_ticks);
}

void sdl_backend::open_url(std::string_view url) {
    const std::string u(url);
    if (impl_->opts.headless) {
        std::printf("open URL: %s\n", u.c_str());
        std::fflush(stdout);
    } else if (SDL_OpenURL(u.c_str()) != 0) {
        std::fprintf(stderr, "cannot open URL %s: %s\n", u.c_str(), SDL_GetError());
    }
}

// SDL's text input is on from the start, so a keyboard's text arrives without asking; typing only makes
// Backspace take a character back instead of going Back.
void sdl_backend::begin_typing(double, double, double, double, std::string_view) { impl_->typing = true; }

void sdl_backend::end_typing() { impl_->typing = false; }

}  // namespace platform::sdl
