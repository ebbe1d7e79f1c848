// The clock, opening a URL and showing a message.
#include "backend_state.hpp"

#include <cstdio>
#include <string>

#ifdef __EMSCRIPTEN__
#include "browser_page.hpp"
#endif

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

void sdl_backend::show_message(std::string_view text) {
    const std::string t(text);
#ifdef __EMSCRIPTEN__
    if (!impl_->opts.headless) return page::show_message(t);  // in the page: an alert would stop the frames
#endif
    if (!impl_->opts.headless && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, impl_->opts.title.c_str(),
                                                          t.c_str(), impl_->window) == 0)
        return;
    std::printf("message: %s\n", t.c_str());  // headless, or no way to show a box: never block
    std::fflush(stdout);
}

}  // namespace platform::sdl
