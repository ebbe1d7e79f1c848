// Showing a message: the system's message box, or, where there is none to be had (no window manager),
// a panel drawn over the canvas until the user taps or presses Enter, Escape or Space. Headless, the
// message is only printed, so that no run ever waits for a person.
#include "backend_state.hpp"
#include "platform/draw.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#ifdef TAROT_WEB_PAGE
#include "browser_page.hpp"
#endif

namespace platform::sdl {

namespace {

constexpr colour panel_colour = 0x301814;  // deep blue: red in the low byte
constexpr colour ok_colour = 0x40AACD;     // gold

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
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, m.opts.title.c_str(), t.c_str(), m.window) == 0)
        return;
    m.message = t;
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

// While the panel is up it takes the pointer and the keys; a release or Enter, Escape or Space closes it.
bool sdl_backend::impl::message_takes(const SDL_Event& ev) {
    if (message.empty()) return false;
    switch (ev.type) {
        case SDL_MOUSEBUTTONUP:
        case SDL_FINGERUP:
            message.clear();
            return true;
        case SDL_KEYUP:
            if (ev.key.keysym.scancode == SDL_SCANCODE_RETURN || ev.key.keysym.scancode == SDL_SCANCODE_KP_ENTER ||
                ev.key.keysym.scancode == SDL_SCANCODE_ESCAPE || ev.key.keysym.scancode == SDL_SCANCODE_SPACE ||
                ev.key.keysym.scancode == SDL_SCANCODE_AC_BACK)
                message.clear();
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEMOTION:
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_KEYDOWN:
        case SDL_TEXTINPUT:
            return true;
        default:
            return false;
    }
}

}  // namespace platform::sdl
