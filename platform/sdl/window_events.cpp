// The window's events: pointer, touch, keys and text to the runtime's input events, in canvas
// coordinates; and whether a display can be opened at all.
#include "backend_state.hpp"

namespace platform::sdl {

namespace {

// System key codes: 8 is Back (Escape, Backspace, the phone's back key); other keys keep their ASCII code.
int system_key(const SDL_Keysym& k) {
    if (k.scancode == SDL_SCANCODE_AC_BACK) return 8;
    switch (k.sym) {
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE:
            return 8;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return 13;
        case SDLK_TAB:
            return 9;
        case SDLK_F1:
            return 112;
        default:
            return k.sym > 0 && k.sym < 128 ? k.sym : -1;
    }
}

[[maybe_unused]] bool env_set(const char* name) {
    const char* v = SDL_getenv(name);
    return v && *v;
}

}  // namespace

bool display_available() {
#ifdef __EMSCRIPTEN__
    return true;  // the page's canvas
#else
    if (env_set("SDL_VIDEODRIVER")) return true;
    if (!env_set("DISPLAY") && !env_set("WAYLAND_DISPLAY")) return false;
    const bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (ok) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (live_backends == 0) SDL_Quit();
    return ok;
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
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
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
                const int key = system_key(ev.key.keysym);
                if (key < 0) break;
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
