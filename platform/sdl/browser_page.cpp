// The calls between the program and its page (web/host.js). The page calls in through the two C
// functions at the end: the history Back and a restored WebGL context.
#include "browser_page.hpp"

#include <SDL.h>
#include <emscripten.h>

#include <map>

// The page's side of each call, in web/host.js.
// The memory's buffer as it is now: with threads another thread may have grown it since the page's views
// of it were made.
EM_JS(void, js_put_pixels, (const void* argb, int w, int h, int x, int y),
      { tarot_host.put_pixels(wasmMemory.buffer, argb, w, h, x, y); });
EM_JS(void, js_show_message, (const char* text), { tarot_host.show_message(UTF8ToString(text)); });
EM_JS(void, js_frame_done, (int quitting, int at_top_level),
      { tarot_host.frame_done(quitting != 0, at_top_level != 0); });
EM_JS(void, js_presented, (const char* screen), { tarot_host.presented(UTF8ToString(screen)); });
EM_JS(void, js_semantics, (const char* json), { tarot_host.semantics(JSON.parse(UTF8ToString(json))); });
// The bytes are copied out of the program's memory before anything else: with threads it is a
// SharedArrayBuffer, of which no Blob can be made.
EM_JS(void, js_share_png, (const void* png, int n, const char* name, int token),
      { tarot_host.share_png(HEAPU8.slice(png, png + n), UTF8ToString(name), token); });
EM_JS(void, js_share_reason, (char* into, int n), { stringToUTF8(tarot_host.share_reason || "", into, n); });
EM_JS(void, js_announce, (const char* text), { tarot_host.announce(UTF8ToString(text)); });

// A renderer made again after a lost context. The lost context's objects are forgotten first: deleting
// them would only earn a WebGL warning each ("object does not belong to this context"). While the old
// renderer goes, its context's deletion must leave the canvas's event handlers alone: emscripten takes
// every handler off the context's canvas then, SDL's touch and mouse handlers among them, and the app
// would never see a tap again.
EM_JS(void, js_renewing_renderer, (int renewing), {
    if (renewing) {
        [
            GL.textures, GL.buffers, GL.programs, GL.shaders, GL.framebuffers, GL.renderbuffers, GL.vaos,
            GL.queries, GL.samplers, GL.transformFeedbacks, GL.syncs
        ]
            .forEach(function(objects) {
                if (objects) objects.fill(null);
            });
        JSEvents.tarot_remove_all_handlers = JSEvents.removeAllHandlersOnTarget;
        JSEvents.removeAllHandlersOnTarget = function(){};
    } else if (JSEvents.tarot_remove_all_handlers) {
        JSEvents.removeAllHandlersOnTarget = JSEvents.tarot_remove_all_handlers;
        JSEvents.tarot_remove_all_handlers = null;
    }
});

namespace platform::sdl::page {

namespace {
std::function<void()> context_restored;
std::map<int, std::function<void(const share_outcome&)>> sharing;
int next_share = 1;
}  // namespace

void share_png(const std::string& png, const std::string& name, std::function<void(const share_outcome&)> done) {
    const int token = next_share++;
    sharing[token] = std::move(done);
    js_share_png(png.data(), static_cast<int>(png.size()), name.c_str(), token);
}

void shared(int token, int status) {
    const auto it = sharing.find(token);
    if (it == sharing.end()) return;
    auto done = std::move(it->second);
    sharing.erase(it);
    share_outcome o;
    if (status == 1) o.cancelled = true;
    if (status == 2) {
        char reason[512];
        js_share_reason(reason, sizeof reason);
        o.error = reason;
    }
    if (status == 3) o.where = "download";
    done(o);
}

void put_pixels(const std::uint32_t* argb, int w, int h, int x, int y) { js_put_pixels(argb, w, h, x, y); }
void show_message(const std::string& text) { js_show_message(text.c_str()); }
void frame_done(bool quitting, bool at_top_level) { js_frame_done(quitting ? 1 : 0, at_top_level ? 1 : 0); }
void presented(const std::string& screen) { js_presented(screen.c_str()); }
void semantics(const std::string& json) { js_semantics(json.c_str()); }
void announce(const std::string& text) { js_announce(text.c_str()); }
void on_context_restored(std::function<void()> f) { context_restored = std::move(f); }

void renew_after_lost_context(const std::function<void()>& renew) {
    struct handlers_back {
        ~handlers_back() { js_renewing_renderer(0); }
    };
    js_renewing_renderer(1);
    const handlers_back guard;
    renew();
}

}  // namespace platform::sdl::page

extern "C" {

// The history Back: the phone's back key as SDL would give it, pressed and released.
EMSCRIPTEN_KEEPALIVE void tarot_host_back() {
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
        e.key.keysym.sym = SDLK_AC_BACK;
        SDL_PushEvent(&e);
    }
}

// How a share ended: 0 shared, 1 cancelled by the user, 2 failed (the reason in the page), 3 downloaded.
EMSCRIPTEN_KEEPALIVE void tarot_host_shared(int token, int status) { platform::sdl::page::shared(token, status); }

EMSCRIPTEN_KEEPALIVE void tarot_host_context_restored() {
    if (platform::sdl::page::context_restored) platform::sdl::page::context_restored();
}
}
