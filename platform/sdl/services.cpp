// The clock, opening a URL, typing, and files handed over in the browser.
#include "backend_state.hpp"

#include <cstdio>
#include <string>

#ifdef TAROT_WEB_PAGE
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

// SDL's text input is on from the start, so a keyboard's text arrives without asking; typing makes
// Backspace take a character back instead of going Back, and in the browser shows the page's text box for
// a phone's keyboard.
void sdl_backend::begin_typing([[maybe_unused]] double x, [[maybe_unused]] double y, [[maybe_unused]] double w,
                               [[maybe_unused]] double h, [[maybe_unused]] std::string_view text) {
    impl_->typing = true;
#ifdef TAROT_WEB_PAGE
    page::begin_typing(x, y, w, h, impl_->opts.canvas_w, impl_->opts.canvas_h, std::string(text));
#endif
}

void sdl_backend::end_typing() {
    impl_->typing = false;
#ifdef TAROT_WEB_PAGE
    page::end_typing();
#endif
}

bool sdl_backend::offer_file([[maybe_unused]] std::string_view name, [[maybe_unused]] std::string_view type,
                             [[maybe_unused]] std::string_view bytes) {
#ifdef TAROT_WEB_PAGE
    page::offer_file(std::string(name), std::string(type), bytes);
    return true;
#else
    return false;
#endif
}

bool sdl_backend::ask_for_file([[maybe_unused]] std::string_view type,
                               [[maybe_unused]] std::function<void(std::string)> chosen) {
#ifdef TAROT_WEB_PAGE
    page::ask_for_file(std::string(type), std::move(chosen));
    return true;
#else
    return false;
#endif
}

}  // namespace platform::sdl
