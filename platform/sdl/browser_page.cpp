// The calls between the program and its page (web/host/). The page calls in through the C functions
// at the end: the history Back, a restored WebGL context, what was typed into its text box and the file
// the user chose.
#include "browser_page.hpp"

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string_view>
#include <utility>

// The page's side of each call, in web/host/.
// The memory's buffer as it is now: with threads another thread may have grown it since the page's views
// of it were made.
EM_JS(void, js_put_pixels, (const void* argb, int w, int h, int x, int y),
      { tarot_host.put_pixels(wasmMemory.buffer, argb, w, h, x, y); });
EM_JS(void, js_show_message, (const char* text), { tarot_host.show_message(UTF8ToString(text)); });
EM_JS(void, js_failed, (const char* text), { tarot_host.failed(UTF8ToString(text)); });
EM_JS(void, js_frame_done, (int quitting, int at_top_level),
      { tarot_host.frame_done(quitting != 0, at_top_level != 0); });
EM_JS(void, js_presented, (const char* screen), { tarot_host.presented(UTF8ToString(screen)); });
EM_JS(void, js_semantics, (const char* json), { tarot_host.semantics(JSON.parse(UTF8ToString(json))); });
// The bytes are copied out of the program's memory before anything else: with threads it is a
// SharedArrayBuffer, of which no Blob can be made.
EM_JS(void, js_share_png, (const void* png, int n, const char* name, int token),
      { tarot_host.share_png(HEAPU8.slice(png, png + n), UTF8ToString(name), token); });
EM_JS(void, js_share_pixels, (const void* argb, int w, int h, const char* name, int token), {
    tarot_host.share_pixels(new Uint8Array(wasmMemory.buffer, argb, w * h * 4).slice(), w, h, UTF8ToString(name),
                            token);
});
EM_JS(void, js_share_reason, (char* into, int n), { stringToUTF8(tarot_host.share_reason || "", into, n); });
EM_JS(void, js_announce, (const char* text), { tarot_host.announce(UTF8ToString(text)); });
EM_JS(void, js_begin_typing, (double x, double y, double w, double h, int cw, int ch, const char* text),
      { tarot_host.begin_typing(x, y, w, h, cw, ch, UTF8ToString(text)); });
EM_JS(void, js_end_typing, (), { tarot_host.end_typing(); });
// A copy of the bytes: with threads the memory is shared, and a Blob may not be made from a view of it.
EM_JS(void, js_offer_file, (const char* name, const char* type, const char* bytes, size_t size), {
    tarot_host.offer_file(UTF8ToString(name), UTF8ToString(type),
                          new Uint8Array(wasmMemory.buffer, bytes, size).slice());
});
EM_JS(void, js_ask_for_file, (const char* type, const char* path),
      { tarot_host.ask_for_file(UTF8ToString(type), UTF8ToString(path)); });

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
// Where the page puts the file chosen, and who gets it.
constexpr const char* chosen_path = "/tmp/tarot-chosen-file";
std::function<void(std::string)> file_wanted;
bool file_arrived = false;

void push_key(SDL_Scancode scancode, SDL_Keycode sym) {
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = sym;
        SDL_PushEvent(&e);
    }
}

// Text as SDL's text events carry it: pieces of at most 31 bytes, each cut between two characters.
void push_text(std::string_view text) {
    while (!text.empty()) {
        std::size_t n = std::min(text.size(), std::size_t{SDL_TEXTINPUTEVENT_TEXT_SIZE - 1});
        while (n < text.size() && n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
        if (n == 0) n = std::min(text.size(), std::size_t{SDL_TEXTINPUTEVENT_TEXT_SIZE - 1});  // not UTF-8
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        text.substr(0, n).copy(e.text.text, n);
        SDL_PushEvent(&e);
        text.remove_prefix(n);
    }
}
std::map<int, std::function<void(const share_outcome&)>> sharing;
int next_share = 1;
}  // namespace

void share_png(const std::string& png, const std::string& name, std::function<void(const share_outcome&)> done) {
    const int token = next_share++;
    sharing[token] = std::move(done);
    js_share_png(png.data(), static_cast<int>(png.size()), name.c_str(), token);
}

void share_pixels(const std::uint32_t* argb, int w, int h, const std::string& name,
                  std::function<void(const share_outcome&)> done) {
    const int token = next_share++;
    sharing[token] = std::move(done);
    js_share_pixels(argb, w, h, name.c_str(), token);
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
void failed(const std::string& text) { js_failed(text.c_str()); }
void frame_done(bool quitting, bool at_top_level) { js_frame_done(quitting ? 1 : 0, at_top_level ? 1 : 0); }
void presented(const std::string& screen) { js_presented(screen.c_str()); }
void semantics(const std::string& json) { js_semantics(json.c_str()); }
void announce(const std::string& text) { js_announce(text.c_str()); }
void on_context_restored(std::function<void()> f) { context_restored = std::move(f); }
void begin_typing(double x, double y, double w, double h, int canvas_w, int canvas_h, const std::string& text) {
    js_begin_typing(x, y, w, h, canvas_w, canvas_h, text.c_str());
}
void end_typing() { js_end_typing(); }

void offer_file(const std::string& name, const std::string& type, std::string_view bytes) {
    js_offer_file(name.c_str(), type.c_str(), bytes.data(), bytes.size());
}
void ask_for_file(const std::string& type, std::function<void(std::string)> chosen) {
    file_wanted = std::move(chosen);
    file_arrived = false;
    js_ask_for_file(type.c_str(), chosen_path);
}
void deliver_chosen_file() {
    if (!file_arrived) return;
    file_arrived = false;
    std::ifstream in(chosen_path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::remove(chosen_path);
    if (const auto chosen = std::exchange(file_wanted, nullptr)) chosen(std::move(bytes));
}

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
EMSCRIPTEN_KEEPALIVE void tarot_host_back() { platform::sdl::page::push_key(SDL_SCANCODE_AC_BACK, SDLK_AC_BACK); }

// A change in the page's text box, as a keyboard would have typed it: `erase` characters taken back with
// Backspace, then `text`, each new line in it as Enter.
EMSCRIPTEN_KEEPALIVE void tarot_host_type(int erase, const char* text) {
    using namespace platform::sdl::page;
    for (int i = 0; i < erase; ++i) push_key(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE);
    std::string_view rest = text ? text : "";
    for (std::size_t line = rest.find('\n'); line != std::string_view::npos; line = rest.find('\n')) {
        push_text(rest.substr(0, line));
        push_key(SDL_SCANCODE_RETURN, SDLK_RETURN);
        rest.remove_prefix(line + 1);
    }
    push_text(rest);
}

// A key the page's text box passes on (Escape, Tab, F1-F12), by its SDL scancode, pressed and released.
EMSCRIPTEN_KEEPALIVE void tarot_host_key(int scancode) {
    const auto s = static_cast<SDL_Scancode>(scancode);
    platform::sdl::page::push_key(s, SDL_GetKeyFromScancode(s));
}

// The canvas lost the focus: the keys held down on it are let go where SDL never hears it (web/host/typing.js
// says why), so SDL lets them go itself.
EMSCRIPTEN_KEEPALIVE void tarot_host_canvas_blurred() { SDL_ResetKeyboard(); }

// The page has put the file the user chose at chosen_path.
EMSCRIPTEN_KEEPALIVE void tarot_host_file_chosen() { platform::sdl::page::file_arrived = true; }
// How a share ended: 0 shared, 1 cancelled by the user, 2 failed (the reason in the page), 3 downloaded.
EMSCRIPTEN_KEEPALIVE void tarot_host_shared(int token, int status) { platform::sdl::page::shared(token, status); }

EMSCRIPTEN_KEEPALIVE void tarot_host_context_restored() {
    if (platform::sdl::page::context_restored) platform::sdl::page::context_restored();
}
}
