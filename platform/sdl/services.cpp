// The clock, opening a URL, and typing.
#include "backend_state.hpp"

#include <cstdio>
#include <string>

#ifdef __linux__
#include <spawn.h>
#include <sys/wait.h>

#include <csignal>
#include <cstring>

extern char** environ;
#endif

namespace platform::sdl {

namespace {

#ifdef __linux__
// xdg-open tells within moments whether anything opens the address: it exits non-zero when no program
// does (no browser, a file that is not there). A browser it starts in the foreground keeps it running
// for as long as the browser runs, and that browser's exit status says nothing about the link.
constexpr Uint64 verdict_ms = 10000;
#endif

std::string cannot_open(const std::string& url) {
    return "Cannot open " + url + ": no program on this computer could open it.";
}

}  // namespace

// Headless runs go as fast as they can, so their clock counts frames at 60 a second: a scripted run then
// behaves the same however fast the machine is (an interstitial is ready after the same frame).
double sdl_backend::now_ms() {
    if (impl_->opts.headless) return static_cast<double>(impl_->frames_shown) * (1000.0 / 60);
    return static_cast<double>(SDL_GetTicks64() - impl_->start_ticks);
}

// SDL_OpenURL on Linux reports success once xdg-open is started, whatever becomes of it; so xdg-open is
// started here, the address its one argument (no shell sees it), and its exit is watched between frames.
void sdl_backend::open_url(std::string_view url) {
    auto& m = *impl_;
    const std::string u(url);
    if (m.opts.headless) {
        std::printf("open URL: %s\n", u.c_str());
        std::fflush(stdout);
        return;
    }
#ifdef __linux__
    // xdg-open would read an address that starts with "-" as one of its options.
    if (u.empty() || u.front() == '-') return show_message(cannot_open(u));
    char program[] = "xdg-open";
    std::string arg = u;
    char* argv[] = {program, arg.data(), nullptr};
    pid_t pid = 0;
    // Whatever signals this thread holds back, the opener is started with none held back.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    const int e = posix_spawnp(&pid, program, nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (e != 0) {
        std::fprintf(stderr, "cannot open URL %s: cannot run xdg-open: %s\n", u.c_str(), std::strerror(e));
        return show_message(cannot_open(u));
    }
    m.openers.push_back({pid, u, SDL_GetTicks64() + verdict_ms});
#else
    if (SDL_OpenURL(u.c_str()) != 0) {
        std::fprintf(stderr, "cannot open URL %s: %s\n", u.c_str(), SDL_GetError());
        show_message(cannot_open(u));
    }
#endif
}

void sdl_backend::impl::watch_openers(sdl_backend& self) {
#ifdef __linux__
    for (auto it = openers.begin(); it != openers.end();) {
        int status = 0;
        const pid_t done = waitpid(it->pid, &status, WNOHANG);
        if (done == 0) {
            ++it;
            continue;
        }
        const bool failed = done < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
        const opener o = *it;
        it = openers.erase(it);
        if (failed && SDL_GetTicks64() <= o.verdict_by) {
            std::fprintf(stderr, "cannot open URL %s: xdg-open failed\n", o.url.c_str());
            self.show_message(cannot_open(o.url));
        }
    }
#else
    (void)self;
#endif
}

// SDL's text input is on from the start, so a keyboard's text arrives without asking; typing only makes
// Backspace take a character back instead of going Back.
void sdl_backend::begin_typing(double, double, double, double, std::string_view) { impl_->typing = true; }

void sdl_backend::end_typing() { impl_->typing = false; }

}  // namespace platform::sdl
