// The window's events: pointer, touch, keys and text to the runtime's input events, in canvas
// coordinates; and whether a display can be opened at all.
#include "backend_state.hpp"
#include "platform/runtime.hpp"
#include "platform/script.hpp"
#include "platform/stop_signal.hpp"

#include <string>

namespace platform::sdl {

namespace {

// Key codes name keys, not characters, whatever the keyboard's layout: Back 8 (Escape, Backspace, the
// phone's back key), Tab 9, Enter 13, Space 32, digits 48-57, letters their upper-case codes 65-90, F1-F12
// 112-123. Other keys have no code (-1): what they type arrives as text input only.
int system_key(const SDL_Keysym& k) {
    const SDL_Scancode s = k.scancode;
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return 'A' + (s - SDL_SCANCODE_A);
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return '1' + (s - SDL_SCANCODE_1);
    if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9) return '1' + (s - SDL_SCANCODE_KP_1);
    if (s == SDL_SCANCODE_0 || s == SDL_SCANCODE_KP_0) return '0';
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) return 112 + (s - SDL_SCANCODE_F1);
    switch (s) {
        case SDL_SCANCODE_AC_BACK:
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_BACKSPACE:
            return 8;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return 13;
        case SDL_SCANCODE_TAB:
            return 9;
        case SDL_SCANCODE_SPACE:
            return 32;
        default:
            break;
    }
    // A key event made without its scancode (pushed by a program) is known by its symbol.
    if (s != SDL_SCANCODE_UNKNOWN) return -1;
    if (k.sym >= SDLK_a && k.sym <= SDLK_z) return 'A' + (k.sym - SDLK_a);
    if (k.sym >= SDLK_0 && k.sym <= SDLK_9) return k.sym;
    if (k.sym >= SDLK_F1 && k.sym <= SDLK_F12) return 112 + (k.sym - SDLK_F1);
    switch (k.sym) {
        case SDLK_AC_BACK:
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE:
            return 8;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return 13;
        case SDLK_TAB:
            return 9;
        case SDLK_SPACE:
            return 32;
        default:
            return -1;
    }
}

[[maybe_unused]] bool env_set(const char* name) {
    const char* v = SDL_getenv(name);
    return v && *v;
}

}  // namespace

std::string display_problem() {
#ifdef TAROT_WEB_PAGE
    return {};  // the page's canvas
#else
    if (env_set("SDL_VIDEODRIVER")) return {};
    const bool x = env_set("DISPLAY");
    if (!x && !env_set("WAYLAND_DISPLAY")) return "no display found";
    const stop_signals_blocked main_thread_only;
    // Left running when it starts: the backend made next would only start it again, a good part of the
    // time to the first frame. When the display named cannot be opened, SDL falls back to its offscreen
    // driver without a word, and the program would run on with no window: only a driver that shows
    // something counts.
    bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (ok) {
        const std::string driver = SDL_GetCurrentVideoDriver();
        ok = driver != "offscreen" && driver != "dummy";
        if (!ok) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (!ok && live_backends == 0) SDL_Quit();
    if (ok) return {};
    return "cannot open the display " + shown_token(SDL_getenv(x ? "DISPLAY" : "WAYLAND_DISPLAY"));
#endif
}

// The window's size in its own coordinates; headless there is none, and events come in canvas pixels.
void sdl_backend::impl::window_extent(int& w, int& h) {
    w = opts.canvas_w;
    h = opts.canvas_h;
    if (window) SDL_GetWindowSize(window, &w, &h);
}

// Window coordinates to canvas coordinates through the letterbox of the current output size.
point sdl_backend::impl::to_canvas(double wx, double wy) {
    int ww = 0, wh = 0;
    window_extent(ww, wh);
    int ow = ww, oh = wh;
    // Not SDL_GetRendererOutputSize: while the canvas texture is bound it gives the canvas's size.
    if (window) SDL_GetWindowSizeInPixels(window, &ow, &oh);
    if (ww > 0 && wh > 0) {  // on high-density displays the output has more pixels than the window
        wx *= double(ow) / ww;
        wy *= double(oh) / wh;
    }
    return window_to_canvas(fit_canvas(opts.canvas_w, opts.canvas_h, ow, oh), wx, wy);
}

void sdl_backend::poll_events(std::vector<input_event>& out) {
    auto& m = *impl_;
    run_finished_shares();
    const auto pointer = [&](input_event::kind k, double wx, double wy) {
        const point p = m.to_canvas(wx, wy);
        input_event e;
        e.type = k;
        e.x = p.x;
        e.y = p.y;
        out.push_back(e);
    };
    const auto simple = [&](input_event::kind k) {
        input_event e;
        e.type = k;
        out.push_back(e);
    };
    const auto finger_pos = [&](const SDL_TouchFingerEvent& f, input_event::kind k) {
        int ww = 0, wh = 0;
        m.window_extent(ww, wh);
        pointer(k, f.x * ww, f.y * wh);
    };
    if (m.lost_event_pending) {
        m.lost_event_pending = false;
        simple(input_event::kind::targets_lost);
    }
    m.unbind();  // before SDL pumps the system's events in
    m.fit_window_to_frame();
    m.watch_openers(*this);
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (m.message_takes(ev)) continue;
        switch (ev.type) {
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // Touch already arrives as fingers; SDL's mouse copy of it would press twice.
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
                pointer(ev.type == SDL_MOUSEBUTTONDOWN ? input_event::kind::press : input_event::kind::release,
                        ev.button.x, ev.button.y);
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
                pointer(input_event::kind::move, ev.motion.x, ev.motion.y);
                break;
            // One finger is the pointer; others are ignored until it lifts. Touches that SDL made up from
            // the mouse are ignored too, as the mouse already came.
            case SDL_FINGERDOWN:
                if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID || m.finger_down) break;
                m.finger_down = true;
                m.finger = ev.tfinger.fingerId;
                finger_pos(ev.tfinger, input_event::kind::press);
                break;
            case SDL_FINGERMOTION:
                if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID || !m.finger_down || ev.tfinger.fingerId != m.finger)
                    break;
                finger_pos(ev.tfinger, input_event::kind::move);
                break;
            case SDL_FINGERUP:
                if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID || !m.finger_down || ev.tfinger.fingerId != m.finger)
                    break;
                m.finger_down = false;
                finger_pos(ev.tfinger, input_event::kind::release);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (ev.type == SDL_KEYDOWN && ev.key.repeat) break;
                int key = system_key(ev.key.keysym);
                if (key < 0) break;
                if (m.typing &&
                    (ev.key.keysym.scancode == SDL_SCANCODE_BACKSPACE ||
                     (ev.key.keysym.scancode == SDL_SCANCODE_UNKNOWN && ev.key.keysym.sym == SDLK_BACKSPACE)))
                    key = key_erase;
                input_event e;
                e.type = ev.type == SDL_KEYDOWN ? input_event::kind::key_down : input_event::kind::key_up;
                e.key = key;
                out.push_back(e);
                break;
            }
            case SDL_TEXTINPUT: {
                input_event e;
                e.type = input_event::kind::text;
                e.text = ev.text.text;
                out.push_back(e);
                break;
            }
            case SDL_WINDOWEVENT:
                // What the window showed may be gone: draw the next frame even if nothing changed.
                if (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SHOWN ||
                    ev.window.event == SDL_WINDOWEVENT_RESTORED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    m.must_draw = true;
                break;
            case SDL_QUIT:
                simple(input_event::kind::quit);
                break;
            case SDL_RENDER_TARGETS_RESET:
                m.drop_targets();
                simple(input_event::kind::targets_lost);
                break;
            case SDL_RENDER_DEVICE_RESET:
                m.drop_targets();
                m.reset_device();
                simple(input_event::kind::targets_lost);
                break;
            default:
                break;
        }
    }
}

}  // namespace platform::sdl
