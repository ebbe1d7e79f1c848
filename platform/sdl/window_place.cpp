// Where the window opens. Its first size comes from the usable area of the display, with an allowance
// for a frame that cannot be known before the window exists. The window manager frames it only once it
// is shown, and places it by its own rule, title bar added below where SDL centred the window: so once
// the frame is known the window is centred again, frame and all, and shrunk if the frame would not fit.
#include "backend_state.hpp"

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform::sdl {

namespace {

// A window manager tells the frame soon after it maps the window, or never (none is running, or it
// draws no frame): after this long the first placement stands.
constexpr Uint64 frame_wait_ms = 2000;

}  // namespace

void sdl_backend::impl::open_window(bool sized) {
    int w = opts.output_w, h = opts.output_h;
    SDL_Rect bounds{};
    if (!sized && (SDL_GetDisplayUsableBounds(0, &bounds) == 0 || SDL_GetDisplayBounds(0, &bounds) == 0)) {
        const point size = default_window_size(opts.canvas_w, opts.canvas_h, bounds.w, bounds.h);
        w = static_cast<int>(std::lround(size.x));
        h = static_cast<int>(std::lround(size.y));
    }
    if (w <= 0 || h <= 0) w = opts.canvas_w, h = opts.canvas_h;
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#ifdef TAROT_WEB_PAGE
    // Made for OpenGL at once, unless the software canvas is asked for: SDL would otherwise make the window
    // again for its GPU renderer, and the page's canvas, and its WebGL drawing buffer, would be sized three
    // more times. Without WebGL it is made as before, for the software canvas.
    const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (!driver || std::string_view(driver) != "software")
        window = SDL_CreateWindow(opts.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                  flags | SDL_WINDOW_OPENGL);
#endif
    if (!window)
        window = SDL_CreateWindow(opts.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
    // A size asked for with --size is the user's to keep.
    if (!sized) frame_fit_until = SDL_GetTicks64() + frame_wait_ms;
}

void sdl_backend::impl::fit_window_to_frame() {
    if (!window || frame_fit_until == 0) return;
    if (SDL_GetTicks64() > frame_fit_until) {
        frame_fit_until = 0;
        return;
    }
    frame_extents f;
    if (SDL_GetWindowBordersSize(window, &f.top, &f.left, &f.bottom, &f.right) != 0) {
        frame_fit_until = 0;  // the driver cannot tell
        return;
    }
    if (f.top + f.left + f.bottom + f.right == 0) return;  // not framed yet
    frame_fit_until = 0;
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
    SDL_Rect b{};
    if (SDL_GetDisplayUsableBounds(display, &b) != 0 && SDL_GetDisplayBounds(display, &b) != 0) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    const rect r = place_framed_window(opts.canvas_w, opts.canvas_h, {b.x, b.y, b.w, b.h}, f, w, h);
    if (r.w != w || r.h != h) SDL_SetWindowSize(window, r.w, r.h);
    SDL_SetWindowPosition(window, r.x, r.y);
}

}  // namespace platform::sdl
