// Showing a message: the system's message box where it takes the keyboard, or else (no window manager, a
// driver with no box) a panel drawn over the canvas until the user taps or presses Enter, Escape or Space.
// Headless, the message is only printed, so that no run ever waits for a person. No key pressed while a
// message is up reaches the screen under it.
#include "backend_state.hpp"
#include "platform/draw.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#ifdef TAROT_WEB_PAGE
#include "browser_page.hpp"
#endif
#ifdef TAROT_X11
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace platform::sdl {

namespace {

constexpr colour panel_colour = 0x301814;  // deep blue: red in the low byte
constexpr colour ok_colour = 0x40AACD;     // gold

#ifdef TAROT_X11
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// An EWMH window manager names a window of its own on the root, which names itself again; a stale name
// left by one that has gone names a window that no longer exists (an X error, ignored here).
bool window_manager_running(Display* d) {
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    const auto named_window = [&](Window on) {
        Atom type = None;
        int format = 0;
        unsigned long n = 0, left = 0;
        unsigned char* data = nullptr;
        Window w = None;
        if (XGetWindowProperty(d, on, check, 0, 1, False, XA_WINDOW, &type, &format, &n, &left, &data) ==
                Success &&
            data && n == 1 && format == 32)
            w = *reinterpret_cast<Window*>(data);
        if (data) XFree(data);
        return w;
    };
    XSync(d, False);
    const auto old_handler = XSetErrorHandler(ignore_x_error);
    const Window wm = named_window(DefaultRootWindow(d));
    const bool running = wm != None && named_window(wm) == wm;
    XSync(d, False);
    XSetErrorHandler(old_handler);
    return running;
}
#endif

// SDL's box on X is a window of its own, which gets the keyboard only from a window manager: without one
// the keys go on to our window and wait there until the box is closed. Drivers with no box of their own
// (offscreen, KMS) would try to open one on X regardless.
bool system_box_takes_keys(SDL_Window* window) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!window || !driver) return false;
    const std::string d = driver;
#ifdef TAROT_X11
    if (d == "x11") {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 &&
               window_manager_running(info.info.x11.display);
    }
#endif
    return d == "wayland" || d == "windows" || d == "cocoa";
}

bool closes_message(SDL_Scancode s) {
    return s == SDL_SCANCODE_RETURN || s == SDL_SCANCODE_KP_ENTER || s == SDL_SCANCODE_ESCAPE ||
           s == SDL_SCANCODE_SPACE || s == SDL_SCANCODE_AC_BACK;
}

}  // namespace

void sdl_backend::show_message(std::string_view text) {
    auto& m = *impl_;
    const std::string t(text);
    std::printf("message: %s\n", t.c_str());
    std::fflush(stdout);
    if (m.opts.headless) return;
#ifdef TAROT_WEB_PAGE
    return page::show_message(t);  // in the page, over the canvas: the browser's alert would stop the frames
#endif
    if (system_box_takes_keys(m.window) &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, m.opts.title.c_str(), t.c_str(), m.window) == 0) {
        // The box held the program until it closed: what was typed at our window meanwhile was meant for
        // the box, not for the screen beneath.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
        SDL_FlushEvent(SDL_TEXTEDITING_EXT);
        return;
    }
    m.message = t;
    m.message_key = SDL_SCANCODE_UNKNOWN;
}

// Drawn over everything at the end of each frame while it is up, as calls of the frame like any other.
void sdl_backend::draw_message() {
    auto& m = *impl_;
    const int font = m.font_slot(0);
    if (m.message.empty() || font < 0) return;
    font_atlas& f = *m.fonts[static_cast<std::size_t>(font)];
    const double cw = m.opts.canvas_w, ch = m.opts.canvas_h;
    const double margin = std::max(20.0, cw * 0.08), pad = margin / 2, line = f.height();
    const std::vector<std::string> lines = wrap_plain_text(*this, font, m.message, cw - 2 * margin - 2 * pad);
    const double h = (static_cast<double>(lines.size()) + 2) * line + 2 * pad;
    const double top = std::round((ch - h) / 2);
    fill_rect(0, 0, cw, ch, 0, 0.55);
    fill_rect(margin - 1, top - 1, cw - margin + 1, top + h + 1, ok_colour, 1);  // a thin gold frame
    fill_rect(margin, top, cw - margin, top + h, panel_colour, 1);
    double y = top + pad;
    for (const auto& l : lines) {
        draw_text(cw / 2, y, l, text_style{font, 16777215, 1, 1, 0});
        y += line;
    }
    draw_text(cw / 2, y + line, "OK", text_style{font, ok_colour, 1, 1, 0});
}

// While the panel is up it takes the pointer, the keys and the text; a release, or Enter, Escape or Space
// pressed and let go while it is up, closes it. The release of a key pressed before it opened (the Enter
// that followed a link) does not.
bool sdl_backend::impl::message_takes(const SDL_Event& ev) {
    if (message.empty()) return false;
    switch (ev.type) {
        case SDL_MOUSEBUTTONUP:
        case SDL_FINGERUP:
            message.clear();
            return true;
        case SDL_KEYDOWN:
            if (closes_message(ev.key.keysym.scancode)) message_key = ev.key.keysym.scancode;
            return true;
        case SDL_KEYUP:
            if (ev.key.keysym.scancode == message_key && closes_message(message_key)) message.clear();
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEMOTION:
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING:
        case SDL_TEXTEDITING_EXT:
            return true;
        default:
            return false;
    }
}

}  // namespace platform::sdl
