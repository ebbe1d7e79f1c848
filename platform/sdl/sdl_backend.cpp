// The SDL2 backend. Everything is drawn at the output's own pixel size: the canvas is the logical canvas
// times the letterbox scale s of the window (or of the headless output size), and end_frame places it 1:1
// into the window between its bars (or, headless, only keeps it). Two canvases take turns, so the last
// finished frame stays readable for screenshots while the next one is drawn.
//
// Callers work in logical pixels; only this file multiplies by s. Glyphs are rasterised at s times their
// size but placed at s times their logical pen positions, so layout never depends on s. Sprites are
// composed at the scale they are drawn on screen, on a ladder of quarter octaves from s, and render
// targets hold s times their logical size. Composed sprites and glyph atlases of other scales are cached
// up to a fixed cap and evicted least recently used first.
//
// With an accelerated renderer the canvases are target textures. Headless, or when no accelerated renderer
// can be had, they are two pixel buffers of ours under one surface that a software renderer draws into:
// text and render targets on the canvas are then blended straight into those pixels, as SDL's software
// blits of coloured glyphs and of large pictures are the slowest part of a frame.
//
//   start-up and shut-down
//   fonts and text
//   sprites
//   shapes
//   render targets
//   frames and screenshots
//   input
//   clock and services
#include "platform/sdl_backend.hpp"

#include "platform/letterbox.hpp"
#include "sdl_internal.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <unordered_map>

namespace platform::sdl {

using namespace detail;

namespace {

struct texture_deleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using texture_ptr = std::unique_ptr<SDL_Texture, texture_deleter>;
struct surface_deleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using surface_ptr = std::unique_ptr<SDL_Surface, surface_deleter>;

// SDL_Quit ends every subsystem at once, so only the last backend alive calls it.
int live_backends = 0;

// The scale, of its full size, to compose a sprite at when it is drawn at `drawn` output pixels per sprite
// pixel: the smallest step of a ladder of quarter octaves from the output scale s that is not smaller
// (within half a percent). Anchored at s, a sprite drawn at scale 1, 0.5 or 0.25 is composed exactly at its
// on-screen size; an animated scale passes through few steps, each composed once and cached. Never larger
// than 4096 pixels a side.
double level_scale(double drawn, double s, int w, int h) {
    const double k = std::floor(-4 * std::log2(drawn / s) + 0.03);
    return std::min(s * std::exp2(-k / 4), 4096.0 / std::max({w, h, 1}));
}

// By the scale composed at, not by the pixel size: two scales that round to the same size still compose
// different pictures, and which one is drawn must not depend on which was asked for first.
std::uint64_t level_key(int frame, double level) {
    const float f = static_cast<float>(level);
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);  // std::bit_cast, which not every standard library has yet
    return static_cast<std::uint64_t>(frame) << 32 | bits;
}

// Fonts opened for composing sprites at some size: few are in use at once, so a handful are kept.
constexpr std::size_t kept_sized_fonts = 16;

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

// Positions far beyond any canvas, or no numbers at all, draw nothing: SDL would make ints of them.
bool usable(double v) { return std::isfinite(v) && std::abs(v) < 1e7; }

// The software renderer names no largest texture, so a mistaken size would take gigabytes.
constexpr int largest_side = 16384;
constexpr long long largest_area = 8192LL * 8192;

bool env_set(const char* name) {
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

// ==== start-up and shut-down ======================================================================

struct sdl_backend::impl {
    struct level_rec {
        texture_ptr tex;
        std::size_t bytes = 0;
        std::uint64_t used = 0;  // the frame it was last drawn in
    };
    struct sprite_rec {
        sprite_def def;
        int width = 0, height = 0, frames = 0;
        double xorigin = 0, yorigin = 0;
        std::unordered_map<std::uint64_t, level_rec> levels;  // by level_key: composed when first drawn
        surface_ptr copy;  // a sprite made from a render target: its pixels, kept to survive a device reset
        texture_ptr copy_tex;
        bool smooth = true;
        // The last few scales it was drawn at, each with the frames in a row it was: see steady_level.
        struct drawn_at {
            double scale = 0;
            int frames = 0;
            std::uint64_t seen = 0;  // the last frame
        };
        std::array<drawn_at, 4> recent{};
    };
    struct target_rec {
        texture_ptr tex;
        int w = 0, h = 0;    // logical
        int pw = 0, ph = 0;  // its pixels: the logical size at the scale it was made at
        double scale = 1;
        // Software: its pixels as last read back, for blending onto the canvas; stale once it is pushed.
        sparse_picture copy;
        bool copy_fresh = false;
    };
    struct scaled_atlas {
        std::unique_ptr<font_atlas> atlas;
        std::uint64_t used = 0;
    };
    struct open_font {
        TTF_Font* font = nullptr;
        std::uint64_t used = 0;
    };

    options opts;
    double scale = 1;                  // output pixels per logical pixel
    int out_w = 0, out_h = 0;          // the output (window or headless) in pixels
    int canvas_pw = 0, canvas_ph = 0;  // the canvas in pixels: the logical canvas times scale
    int asked_w = 0, asked_h = 0;      // headless: the output size asked for by resize
    bool counted = false, ttf_started = false;
    SDL_Window* window = nullptr;  // none when headless
    SDL_Renderer* renderer = nullptr;
    int max_texture_w = 0, max_texture_h = 0;  // 0: no limit
    int drawing = 0, finished = 1;             // which canvas is which
    std::array<texture_ptr, 2> canvas;         // accelerated
    bool soft = false;                         // software: the canvas is soft_canvas over soft_pixels
    std::array<std::vector<Uint32>, 2> soft_pixels;
    surface_ptr soft_canvas;
    Uint64 start_ticks = 0;
    std::uint64_t frames_shown = 0;  // finished frames: the headless clock

    std::vector<std::unique_ptr<font_atlas>> fonts;  // by font id, at the logical size: the metrics
    std::vector<font_def> font_defs;
    std::map<std::pair<int, long>, scaled_atlas> scaled_fonts;  // (font, 64ths of a pixel) at other scales
    std::map<std::pair<int, int>, open_font> sized_fonts;       // (font, 64ths of a pixel) for composing sprites
    std::size_t level_bytes = 0;                                // of every composed sprite level

    std::unordered_map<int, sprite_rec> sprites;
    int next_copy_sprite = 1000;

    std::unordered_map<int, target_rec> targets;  // live ones only: lost and freed ids are absent
    int next_target = 1;
    std::vector<int> stack;
    bool sink_lost = false;  // the target on top of the stack is gone: draws go nowhere until its pop
    bool bound = false;      // the renderer points at what the stack says; see ready()

    std::vector<Uint32> frame_pixels;  // ARGB of the finished canvas texture, read back on demand
    bool frame_pixels_valid = false;
    bool lost_event_pending = false;
    bool finger_down = false;
    SDL_FingerID finger = 0;

    void start(const options& o);
    ~impl();

    texture_ptr make_canvas();
    void make_soft_canvas();
    void size_soft_canvas();
    void present_soft();
    void output_size(int& w, int& h);
    void use_output(int w, int h);
    void bind();
    void unbind();
    bool ready();
    double view_scale();
    int font_slot(int id);
    font_atlas* drawn_font(int id, double s);
    TTF_Font* sized_font(int id, double scale);
    SDL_Texture* level_texture(sprite_rec& r, int frame, double level);
    double steady_level(sprite_rec& r, double drawn, double s);
    std::size_t cache_bytes() const;
    void trim_caches();
    void draw_region(sprite_rec& r, int frame, double l, double t, double w, double h, double ax, double ay,
                     double xs, double ys, colour blend, double alpha, bool whole);
    void drop_targets();
    bool read_back(target_rec& r);
    void reset_device();
    const Uint32* finished_frame();
    void fill_soft_canvas(SDL_Color c);
    void window_extent(int& w, int& h);
    point to_canvas(double wx, double wy);
};

void sdl_backend::impl::start(const options& o) {
    opts = o;
    if (o.canvas_w <= 0 || o.canvas_h <= 0) throw std::invalid_argument("the canvas needs a positive size");
    if (o.output_w < 0 || o.output_h < 0 || o.output_w > largest_side || o.output_h > largest_side)
        throw std::invalid_argument("the output size must be positive and at most " +
                                    std::to_string(largest_side));
    const bool sized = o.output_w > 0 && o.output_h > 0;
    if (o.headless) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    // Batching is safe: we flush before touching the software canvas's pixels ourselves.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("cannot start SDL video: ") + SDL_GetError());
    counted = true;
    ++live_backends;
    if (TTF_Init() != 0) throw std::runtime_error(std::string("cannot start SDL_ttf: ") + TTF_GetError());
    ttf_started = true;
    if (!(IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG))
        throw std::runtime_error(std::string("cannot start SDL_image with PNG: ") + IMG_GetError());

    if (o.headless) {
        asked_w = sized ? o.output_w : o.canvas_w;
        asked_h = sized ? o.output_h : o.canvas_h;
    } else {
        int w = o.output_w, h = o.output_h;
        SDL_Rect bounds{};
        if (!sized && (SDL_GetDisplayUsableBounds(0, &bounds) == 0 || SDL_GetDisplayBounds(0, &bounds) == 0)) {
            const point size = default_window_size(o.canvas_w, o.canvas_h, bounds.w, bounds.h);
            w = static_cast<int>(std::lround(size.x));
            h = static_cast<int>(std::lround(size.y));
        }
        if (w <= 0 || h <= 0) w = o.canvas_w, h = o.canvas_h;
        window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!renderer) {
        int w = 0, h = 0;
        output_size(w, h);
        out_w = w, out_h = h;
        scale = fit_canvas(o.canvas_w, o.canvas_h, w, h).scale;
        make_soft_canvas();
        renderer = SDL_CreateSoftwareRenderer(soft_canvas.get());
    }
    if (!renderer) throw std::runtime_error(std::string("cannot create a renderer: ") + SDL_GetError());
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        max_texture_w = info.max_texture_width;
        max_texture_h = info.max_texture_height;
    }
    unbind();
    if (!soft) {
        int w = 0, h = 0;
        output_size(w, h);
        out_w = w, out_h = h;
        scale = fit_canvas(o.canvas_w, o.canvas_h, w, h).scale;
        canvas_pw = std::max(1, static_cast<int>(std::lround(o.canvas_w * scale)));
        canvas_ph = std::max(1, static_cast<int>(std::lround(o.canvas_h * scale)));
        for (auto& c : canvas) c = make_canvas();
        unbind();
    }
    SDL_StartTextInput();
    start_ticks = SDL_GetTicks64();
}

texture_ptr sdl_backend::impl::make_canvas() {
    texture_ptr t(
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, canvas_pw, canvas_ph));
    if (!t) throw std::runtime_error(std::string("cannot create the canvas texture: ") + SDL_GetError());
    SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_NONE);    // it covers the window, bars aside
    SDL_SetTextureScaleMode(t.get(), SDL_ScaleModeNearest);  // placed 1:1
    SDL_SetRenderTarget(renderer, t.get());                  // black until the first frame is finished
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    return t;
}

void sdl_backend::impl::make_soft_canvas() {
    canvas_pw = std::max(1, static_cast<int>(std::lround(opts.canvas_w * scale)));
    canvas_ph = std::max(1, static_cast<int>(std::lround(opts.canvas_h * scale)));
    const auto n = static_cast<std::size_t>(canvas_pw) * static_cast<std::size_t>(canvas_ph);
    for (auto& b : soft_pixels) b.assign(n, 0xFF000000u);
    soft_canvas.reset(SDL_CreateRGBSurfaceWithFormatFrom(soft_pixels[static_cast<std::size_t>(drawing)].data(),
                                                         canvas_pw, canvas_ph, 32, canvas_pw * 4,
                                                         SDL_PIXELFORMAT_ARGB8888));
    if (!soft_canvas) throw std::runtime_error(std::string("cannot create the canvas: ") + SDL_GetError());
    SDL_SetSurfaceBlendMode(soft_canvas.get(), SDL_BLENDMODE_NONE);
    soft = true;
}

// The software renderer draws into the one surface it was made with, so a new scale gives that surface
// new pixels and a new size, and the renderer a viewport of it.
void sdl_backend::impl::size_soft_canvas() {
    canvas_pw = std::max(1, static_cast<int>(std::lround(opts.canvas_w * scale)));
    canvas_ph = std::max(1, static_cast<int>(std::lround(opts.canvas_h * scale)));
    const auto n = static_cast<std::size_t>(canvas_pw) * static_cast<std::size_t>(canvas_ph);
    SDL_RenderFlush(renderer);
    for (auto& b : soft_pixels) {
        b.assign(n, 0xFF000000u);
        b.shrink_to_fit();
    }
    SDL_Surface* c = soft_canvas.get();
    c->w = canvas_pw;
    c->h = canvas_ph;
    c->pitch = canvas_pw * 4;
    c->pixels = soft_pixels[static_cast<std::size_t>(drawing)].data();
    SDL_SetClipRect(c, nullptr);
    unbind();
    SDL_RenderSetViewport(renderer, nullptr);
}

// The output in pixels: the window's (more than its size on high-density displays), or headless the size
// asked for.
void sdl_backend::impl::output_size(int& w, int& h) {
    w = asked_w;
    h = asked_h;
    if (!window) return;
    if (soft || !renderer) {
        SDL_GetWindowSizeInPixels(window, &w, &h);
    } else {
        SDL_Texture* bound_to = SDL_GetRenderTarget(renderer);
        SDL_SetRenderTarget(renderer, nullptr);  // bound to a texture, it gives the texture's size
        SDL_GetRendererOutputSize(renderer, &w, &h);
        SDL_SetRenderTarget(renderer, bound_to);
    }
}

// A new output size: a new scale from the next frame on. Render targets hold pixels at the scale they were
// made at, so a new scale loses them, as a device reset would, and their owners make them again.
void sdl_backend::impl::use_output(int w, int h) {
    if (w <= 0 || h <= 0 || (w == out_w && h == out_h)) return;
    out_w = w, out_h = h;
    const double s = fit_canvas(opts.canvas_w, opts.canvas_h, w, h).scale;
    if (s == scale) return;
    scale = s;
    if (!targets.empty()) {
        drop_targets();
        lost_event_pending = true;
    }
    if (soft) {
        size_soft_canvas();
    } else {
        canvas_pw = std::max(1, static_cast<int>(std::lround(opts.canvas_w * scale)));
        canvas_ph = std::max(1, static_cast<int>(std::lround(opts.canvas_h * scale)));
        for (auto& c : canvas) c = make_canvas();
        frame_pixels_valid = false;
    }
    unbind();
}

sdl_backend::impl::~impl() {
    if (counted) SDL_StopTextInput();
    sprites.clear();
    targets.clear();
    fonts.clear();
    scaled_fonts.clear();  // their textures and fonts go before the renderer and SDL_ttf
    for (auto& [key, f] : sized_fonts) TTF_CloseFont(f.font);
    sized_fonts.clear();
    for (auto& c : canvas) c.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    soft_canvas.reset();
    if (window) SDL_DestroyWindow(window);
    if (ttf_started) TTF_Quit();
    if (counted) {
        if (--live_backends == 0) {
            IMG_Quit();
            SDL_Quit();
        } else {
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        }
    }
}

sdl_backend::sdl_backend(const options& opts) : impl_(std::make_unique<impl>()) { impl_->start(opts); }

sdl_backend::~sdl_backend() = default;

// The renderer points at a canvas or target only while something draws. Between frames it points at the
// window, because SDL's renderer rewrites touch coordinates as they arrive against whatever it points at,
// and its software renderer then takes the canvas texture's size for the window's.
bool sdl_backend::impl::ready() {
    if (!bound) bind();
    return !sink_lost;
}

void sdl_backend::impl::unbind() {
    SDL_SetRenderTarget(renderer, nullptr);
    bound = false;
}

// Points the renderer at the top of the target stack, or at the canvas.
void sdl_backend::impl::bind() {
    bound = true;
    SDL_Texture* t = soft ? nullptr : canvas[static_cast<std::size_t>(drawing)].get();
    sink_lost = false;
    if (!stack.empty()) {
        const auto it = targets.find(stack.back());
        if (it == targets.end())
            sink_lost = true;
        else
            t = it->second.tex.get();
    }
    SDL_SetRenderTarget(renderer, t);
}

// Pixels per logical pixel of what is drawn into now: the canvas's, or the render target's.
double sdl_backend::impl::view_scale() {
    if (!stack.empty()) {
        const auto it = targets.find(stack.back());
        if (it != targets.end()) return it->second.scale;
    }
    return scale;
}

// ==== fonts and text ==============================================================================

void sdl_backend::define_font(int id, const font_def& def) {
    auto& m = *impl_;
    if (id < 0 || id > 4095) throw std::invalid_argument("font id out of range: " + std::to_string(id));
    if (def.pixel_size <= 0)
        throw std::invalid_argument("font " + def.name + " needs a positive pixel size, not " +
                                    std::to_string(def.pixel_size));
    std::unique_ptr<TTF_Font, void (*)(TTF_Font*)> f(TTF_OpenFont(def.file.c_str(), def.pixel_size),
                                                     TTF_CloseFont);
    if (!f) throw std::runtime_error("cannot open font " + def.file + ": " + TTF_GetError());
    // Widths must add up per character (the layout hyphenates on that), and scale linearly: no kerning,
    // and no hinting, which would fit each advance to whole pixels of its own size.
    TTF_SetFontKerning(f.get(), 0);
    TTF_SetFontHinting(f.get(), TTF_HINTING_NONE);
    if (def.bold) TTF_SetFontStyle(f.get(), TTF_STYLE_BOLD);
    const auto slot = static_cast<std::size_t>(id);
    if (m.fonts.size() <= slot) {
        m.fonts.resize(slot + 1);
        m.font_defs.resize(slot + 1);
    }
    // Advances measured at 64 times the size: a 64th of a pixel, FreeType's own unit, at this size.
    TTF_Font* measure = nullptr;
    if (def.pixel_size * 64L <= 65535) {
        const auto dpi = static_cast<unsigned>(72 * def.pixel_size * 64);
        measure = TTF_OpenFontDPI(def.file.c_str(), 1, dpi, dpi);
        if (measure) {
            TTF_SetFontKerning(measure, 0);
            TTF_SetFontHinting(measure, TTF_HINTING_NONE);
            if (def.bold) TTF_SetFontStyle(measure, TTF_STYLE_BOLD);
        }
    }
    m.fonts[slot] = std::make_unique<font_atlas>(m.renderer, f.get(), m.soft, measure, 1.0 / 64);
    f.release();  // the atlas owns it now
    m.font_defs[slot] = def;
    for (auto it = m.sized_fonts.begin(); it != m.sized_fonts.end();) {
        if (it->first.first == id) {
            TTF_CloseFont(it->second.font);
            it = m.sized_fonts.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(m.scaled_fonts, [&](const auto& e) { return e.first.first == id; });
}

// An unknown font id falls back to the first font defined, so text still shows; -1 when there is none.
int sdl_backend::impl::font_slot(int id) {
    if (id >= 0 && static_cast<std::size_t>(id) < fonts.size() && fonts[static_cast<std::size_t>(id)]) return id;
    for (std::size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i]) return static_cast<int>(i);
    return -1;
}

// The atlas of a font at s times its size, opened at that size to a 64th of a pixel (FreeType's own
// unit): at DPI 72 times the pixel size, one point is the whole size. Falls back to the logical atlas when
// that cannot be opened.
font_atlas* sdl_backend::impl::drawn_font(int id, double s) {
    font_atlas* logical = fonts[static_cast<std::size_t>(id)].get();
    const font_def& def = font_defs[static_cast<std::size_t>(id)];
    const long px64 = std::lround(def.pixel_size * s * 64);
    if (px64 == def.pixel_size * 64L || px64 < 64) return logical;
    auto& e = scaled_fonts[{id, px64}];
    e.used = frames_shown;
    if (e.atlas) return e.atlas.get();
    const auto dpi = static_cast<unsigned>(std::lround(72.0 * static_cast<double>(px64) / 64));
    TTF_Font* f = TTF_OpenFontDPI(def.file.c_str(), 1, dpi, dpi);
    if (!f) {
        scaled_fonts.erase({id, px64});
        return logical;
    }
    TTF_SetFontKerning(f, 0);
    TTF_SetFontHinting(f, TTF_HINTING_NONE);
    if (def.bold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    e.atlas = std::make_unique<font_atlas>(renderer, f, soft);
    return e.atlas.get();
}

// Kerning stays on in these: their lines are typeset once into a picture, and no layout measures them.
TTF_Font* sdl_backend::impl::sized_font(int id, double s) {
    if (id < 0 || static_cast<std::size_t>(id) >= font_defs.size()) return nullptr;
    const font_def& def = font_defs[static_cast<std::size_t>(id)];
    if (def.file.empty()) return nullptr;
    const int px = std::max(64, static_cast<int>(std::lround(def.pixel_size * s * 64)));
    if (const auto it = sized_fonts.find({id, px}); it != sized_fonts.end()) {
        it->second.used = frames_shown;
        return it->second.font;
    }
    // To a 64th of a pixel, as drawn_font, and unhinted: a line typeset at every level is the same line.
    const auto dpi = static_cast<unsigned>(std::lround(72.0 * px / 64));
    TTF_Font* f = TTF_OpenFontDPI(def.file.c_str(), 1, dpi, dpi);
    if (!f) throw std::runtime_error("cannot open font " + def.file + ": " + TTF_GetError());
    TTF_SetFontHinting(f, TTF_HINTING_NONE);
    if (def.bold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    if (sized_fonts.size() >= kept_sized_fonts) {
        const auto oldest =
            std::min_element(sized_fonts.begin(), sized_fonts.end(),
                             [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
        TTF_CloseFont(oldest->second.font);
        sized_fonts.erase(oldest);
    }
    sized_fonts[{id, px}] = open_font{f, frames_shown};
    return f;
}

double sdl_backend::text_width(int font, std::string_view utf8) {
    const int id = impl_->font_slot(font);
    return id < 0 ? 0 : impl_->fonts[static_cast<std::size_t>(id)]->width(utf8);
}

double sdl_backend::line_height(int font) {
    const int id = impl_->font_slot(font);
    return id < 0 ? 0 : impl_->fonts[static_cast<std::size_t>(id)]->height();
}

void sdl_backend::draw_text(double x, double y, std::string_view utf8, const text_style& style) {
    auto& m = *impl_;
    const int id = m.font_slot(style.font);
    if (id < 0 || utf8.empty() || !m.ready()) return;
    font_atlas* f = m.fonts[static_cast<std::size_t>(id)].get();
    if (style.halign == 1 || style.halign == 2) x -= f->width(utf8) * (style.halign == 1 ? 0.5 : 1.0);
    if (style.valign == 1 || style.valign == 2) y -= f->height() * (style.valign == 1 ? 0.5 : 1.0);
    if (!usable(x) || !usable(y)) return;
    const double s = m.view_scale();
    font_atlas* drawn = m.drawn_font(id, s);
    const SDL_Color c = sdl_colour(style.col, style.alpha);
    if (m.soft && m.stack.empty()) {
        SDL_RenderFlush(m.renderer);  // what was drawn before lies below
        drawn->blend_into(m.soft_canvas.get(), x * s, y * s, utf8, c, *f, s);
    } else {
        drawn->draw(x * s, y * s, utf8, c, *f, s);
    }
}

// ==== sprites =====================================================================================

void sdl_backend::define_sprite(int id, const sprite_def& def) {
    // Only check the files here, so that a bad one stops start-up naming it; nothing is rasterised until
    // the sprite is drawn at some size.
    for (const auto& frame : def.frames)
        for (const auto& layer : frame)
            if (const auto* svg = std::get_if<svg_layer>(&layer)) {
                std::size_t size = 0;
                std::unique_ptr<char, void (*)(void*)> text(
                    static_cast<char*>(SDL_LoadFile(svg->file.c_str(), &size)), SDL_free);
                if (!text) throw std::runtime_error("cannot open SVG " + svg->file + ": " + SDL_GetError());
                if (std::string_view(text.get(), size).find("<svg") == std::string_view::npos)
                    throw std::runtime_error("cannot parse SVG " + svg->file + ": no <svg> element");
            }
    impl::sprite_rec r;
    r.def = def;
    r.width = def.width;
    r.height = def.height;
    r.xorigin = def.xorigin;
    r.yorigin = def.yorigin;
    r.frames = static_cast<int>(def.frames.size());
    auto& m = *impl_;
    if (const auto old = m.sprites.find(id); old != m.sprites.end())
        for (const auto& [key, level] : old->second.levels) m.level_bytes -= level.bytes;
    m.sprites[id] = std::move(r);
}

sprite_info sdl_backend::sprite(int id) {
    const auto it = impl_->sprites.find(id);
    if (it == impl_->sprites.end()) return {};
    const auto& r = it->second;
    return sprite_info{true, r.width, r.height, r.xorigin, r.yorigin, r.frames};
}

// The level to draw a sprite from. A sprite drawn at the same scale frame after frame (a card held
// enlarged) is composed at exactly that scale, so that it is blitted 1:1 rather than resampled every frame;
// one whose scale keeps changing (a card growing) takes the ladder's steps, each composed once.
double sdl_backend::impl::steady_level(sprite_rec& r, double drawn, double s) {
    constexpr int steady_after = 3;  // frames
    const double ladder = level_scale(drawn, s, r.width, r.height);
    if (std::abs(ladder / drawn - 1) < 1e-3 || r.copy) return ladder;
    // The same sprite may be drawn at a few scales in one frame (a card in the description and enlarged).
    auto* at = std::find_if(r.recent.begin(), r.recent.end(),
                            [&](const auto& d) { return std::abs(d.scale / drawn - 1) < 1e-6; });
    if (at == r.recent.end()) {
        at = std::min_element(r.recent.begin(), r.recent.end(),
                              [](const auto& a, const auto& b) { return a.seen < b.seen; });
        *at = {drawn, 0, 0};
    }
    if (at->seen != frames_shown) {
        at->frames = at->seen + 1 == frames_shown ? at->frames + 1 : 1;
        at->seen = frames_shown;
    }
    return at->frames >= steady_after ? std::min(drawn, ladder) : ladder;
}

// The frame composed at `level` times its full size, made when first asked for.
SDL_Texture* sdl_backend::impl::level_texture(sprite_rec& r, int frame, double level) {
    const auto made = [&](SDL_Surface* pixels) {
        texture_ptr t(SDL_CreateTextureFromSurface(renderer, pixels));
        if (!t) throw std::runtime_error("cannot make a texture for sprite " + r.def.name + ": " + SDL_GetError());
        SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t.get(), r.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        return t;
    };
    if (r.copy) {  // a copy of a target has one size only
        if (!r.copy_tex) r.copy_tex = made(r.copy.get());
        return r.copy_tex.get();
    }
    level_rec& slot = r.levels[level_key(frame, level)];
    slot.used = frames_shown;
    if (slot.tex) return slot.tex.get();
    surface_ptr pixels;
    try {
        pixels.reset(compose_frame(r.def, frame, level, [this](int id, double s) { return sized_font(id, s); }));
        slot.tex = made(pixels.get());
    } catch (...) {
        r.levels.erase(level_key(frame, level));
        throw;
    }
    slot.bytes = static_cast<std::size_t>(pixels->w) * static_cast<std::size_t>(pixels->h) * 4;
    level_bytes += slot.bytes;
    return slot.tex.get();
}

// Draws the part (l, t, w, h) of the sprite, in full-size pixels and inside the sprite, so that its corner
// (l, t) lands at (ax, ay) and the opposite corner at (ax + w * xs, ay + h * ys): negative scales mirror.
void sdl_backend::impl::draw_region(sprite_rec& r, int frame, double l, double t, double w, double h, double ax,
                                    double ay, double xs, double ys, colour blend, double alpha, bool whole) {
    const double x2 = ax + w * xs, y2 = ay + h * ys;
    if (r.frames <= 0 || r.width <= 0 || r.height <= 0 || xs == 0 || ys == 0 || !ready()) return;
    if (!usable(ax) || !usable(ay) || !usable(x2) || !usable(y2)) return;
    frame = ((frame % r.frames) + r.frames) % r.frames;
    const double s = view_scale();
    const double drawn = std::max(std::abs(xs), std::abs(ys)) * s;
    // A picture in a render target is made once and made again after a loss, so what goes into it must not
    // depend on what was drawn before: the ladder's level, never the steady one.
    const double level = stack.empty() ? steady_level(r, drawn, s) : level_scale(drawn, s, r.width, r.height);
    SDL_Texture* tex = level_texture(r, frame, level);
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    const double kx = double(tw) / r.width, ky = double(th) / r.height;
    const SDL_Rect src{static_cast<int>(std::lround(l * kx)), static_cast<int>(std::lround(t * ky)),
                       std::max(1, static_cast<int>(std::lround(w * kx))),
                       std::max(1, static_cast<int>(std::lround(h * ky)))};
    SDL_FRect dst{static_cast<float>(std::min(ax, x2) * s), static_cast<float>(std::min(ay, y2) * s),
                  static_cast<float>(std::abs(w * xs) * s), static_cast<float>(std::abs(h * ys) * s)};
    if (whole && std::abs(dst.w - tw) <= 1 && std::abs(dst.h - th) <= 1) {
        // Composed at the size it is drawn: its pixels go 1:1 onto the nearest whole pixels, neither
        // stretched by the rounding of its size nor shifted by SDL's truncation of its corner.
        dst = SDL_FRect{std::floor(dst.x + 0.5f), std::floor(dst.y + 0.5f), static_cast<float>(tw),
                        static_cast<float>(th)};
    }
    const int flip = (xs < 0 ? SDL_FLIP_HORIZONTAL : 0) | (ys < 0 ? SDL_FLIP_VERTICAL : 0);
    const SDL_Color c = sdl_colour(blend, alpha);
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    SDL_RenderCopyExF(renderer, tex, whole ? nullptr : &src, &dst, 0, nullptr,
                      static_cast<SDL_RendererFlip>(flip));
}

void sdl_backend::draw_sprite(int id, int frame, double x, double y, double xscale, double yscale, colour blend,
                              double alpha) {
    const auto it = impl_->sprites.find(id);
    if (it == impl_->sprites.end()) return;
    auto& r = it->second;
    impl_->draw_region(r, frame, 0, 0, r.width, r.height, x - r.xorigin * xscale, y - r.yorigin * yscale, xscale,
                       yscale, blend, alpha, true);
}

void sdl_backend::draw_sprite_part(int id, int frame, double left, double top, double w, double h, double x,
                                   double y, double xscale, double yscale, colour blend, double alpha) {
    const auto it = impl_->sprites.find(id);
    if (it == impl_->sprites.end()) return;
    auto& r = it->second;
    // Clip the part to the sprite, moving its corner with it; SDL would stretch a clipped source instead.
    const double l = std::max(left, 0.0), t = std::max(top, 0.0);
    const double rr = std::min(left + w, double(r.width)), b = std::min(top + h, double(r.height));
    if (rr <= l || b <= t) return;
    impl_->draw_region(r, frame, l, t, rr - l, b - t, x + (l - left) * xscale, y + (t - top) * yscale, xscale,
                       yscale, blend, alpha, false);
}

// ==== shapes ======================================================================================

void sdl_backend::fill_rect(double x1, double y1, double x2, double y2, colour col, double alpha) {
    auto& m = *impl_;
    if (!m.ready() || !usable(x1) || !usable(y1) || !usable(x2) || !usable(y2)) return;
    const SDL_Color c = sdl_colour(col, alpha);
    const double s = m.view_scale();
    if (m.soft && m.stack.empty()) {
        // SDL's software fill blends pixel by pixel; a translucent full-screen veil every frame would cost
        // as much as the rest of the frame. Edges go to the nearest whole pixel.
        SDL_RenderFlush(m.renderer);  // what was drawn before lies below
        const auto px = [&](double v) { return static_cast<int>(std::floor(v * s + 0.5)); };
        blend_fill(m.soft_canvas.get(), px(std::min(x1, x2)), px(std::min(y1, y2)), px(std::max(x1, x2)),
                   px(std::max(y1, y2)), c);
        return;
    }
    SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(m.renderer, c.r, c.g, c.b, c.a);
    const SDL_FRect r{static_cast<float>(std::min(x1, x2) * s), static_cast<float>(std::min(y1, y2) * s),
                      static_cast<float>(std::abs(x2 - x1) * s), static_cast<float>(std::abs(y2 - y1) * s)};
    SDL_RenderFillRectF(m.renderer, &r);
}

void sdl_backend::draw_line(double x1, double y1, double x2, double y2, double width, colour col, double alpha) {
    auto& m = *impl_;
    const double dx = x2 - x1, dy = y2 - y1, len = std::hypot(dx, dy);
    if (!m.ready() || !(width > 0) || !(len > 0) || !usable(x1) || !usable(y1) || !usable(x2) || !usable(y2) ||
        !usable(width))
        return;
    // A quad: the segment offset by half the width on each side.
    const double s = m.view_scale();
    const auto nx = static_cast<float>(-dy / len * width / 2 * s),
               ny = static_cast<float>(dx / len * width / 2 * s);
    const auto ax = static_cast<float>(x1 * s), ay = static_cast<float>(y1 * s);
    const auto bx = static_cast<float>(x2 * s), by = static_cast<float>(y2 * s);
    const SDL_Color c = sdl_colour(col, alpha);
    const SDL_Vertex v[4] = {{{ax + nx, ay + ny}, c, {0, 0}},
                             {{ax - nx, ay - ny}, c, {0, 0}},
                             {{bx + nx, by + ny}, c, {0, 0}},
                             {{bx - nx, by - ny}, c, {0, 0}}};
    const int idx[6] = {0, 1, 2, 2, 1, 3};
    SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(m.renderer, nullptr, v, 4, idx, 6);
}

// ==== render targets ==============================================================================

int sdl_backend::target_create(int w, int h) {
    auto& m = *impl_;
    if (w <= 0 || h <= 0 || w > largest_side || h > largest_side) return -1;
    // Its pixels at the canvas's scale, so that it lands 1:1 on the canvas.
    const int pw = std::max(1, static_cast<int>(std::lround(w * m.scale)));
    const int ph = std::max(1, static_cast<int>(std::lround(h * m.scale)));
    if (pw > largest_side || ph > largest_side || static_cast<long long>(pw) * ph > largest_area ||
        (m.max_texture_w > 0 && pw > m.max_texture_w) || (m.max_texture_h > 0 && ph > m.max_texture_h))
        return -1;
    texture_ptr t(SDL_CreateTexture(m.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, pw, ph));
    if (!t) return -1;
    SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_BLEND);
    SDL_SetRenderTarget(m.renderer, t.get());  // a new texture holds whatever memory held
    SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m.renderer, 0, 0, 0, 0);
    SDL_RenderClear(m.renderer);
    const int id = m.next_target++;
    impl::target_rec& rec = m.targets[id];
    rec.tex = std::move(t);
    rec.w = w;
    rec.h = h;
    rec.pw = pw;
    rec.ph = ph;
    rec.scale = m.scale;
    m.unbind();
    return id;
}

bool sdl_backend::target_exists(int id) { return impl_->targets.count(id) != 0; }

void sdl_backend::target_free(int id) {
    auto& m = *impl_;
    if (m.targets.erase(id) && !m.stack.empty() && m.stack.back() == id) m.unbind();
}

bool sdl_backend::target_push(int id) {
    auto& m = *impl_;
    const auto it = m.targets.find(id);
    if (it == m.targets.end()) return false;
    it->second.copy_fresh = false;  // whatever comes next may draw into it
    m.stack.push_back(id);
    m.unbind();
    return true;
}

void sdl_backend::target_pop() {
    auto& m = *impl_;
    if (m.stack.empty()) return;
    m.stack.pop_back();
    m.unbind();
}

// SDL_RenderClear fills with streaming stores that leave the cache, so the frame's first drawing would
// read the whole canvas back from memory; a plain fill keeps it at hand.
void sdl_backend::impl::fill_soft_canvas(SDL_Color c) {
    SDL_RenderFlush(renderer);
    auto& px = soft_pixels[static_cast<std::size_t>(drawing)];
    std::fill(
        px.begin(), px.end(),
        static_cast<Uint32>(c.a) << 24 | static_cast<Uint32>(c.r) << 16 | static_cast<Uint32>(c.g) << 8 | c.b);
}

void sdl_backend::clear(colour col, double alpha) {
    auto& m = *impl_;
    if (!m.ready()) return;
    const SDL_Color c = sdl_colour(col, alpha);
    if (m.soft && m.stack.empty()) return m.fill_soft_canvas(c);
    SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m.renderer, c.r, c.g, c.b, c.a);
    SDL_RenderClear(m.renderer);
}

void sdl_backend::draw_target(int id, double x, double y, double alpha) {
    auto& m = *impl_;
    const auto it = m.targets.find(id);
    // Drawing a target into itself has no defined result in SDL.
    if (it == m.targets.end() || !m.ready() || (!m.stack.empty() && m.stack.back() == id)) return;
    if (!usable(x) || !usable(y)) return;
    const double s = m.view_scale();
    if (m.soft && m.stack.empty() && it->second.scale == s) {
        // SDL's software blit of a picture goes through a generic loop over every pixel, empty or not.
        const Uint8 a = alpha_byte(alpha);
        if (!a) return;
        SDL_RenderFlush(m.renderer);  // what was drawn before lies below
        if (it->second.copy_fresh || m.read_back(it->second)) {
            // Whole pixels, as glyphs are placed.
            it->second.copy.blend_into(m.soft_canvas.get(), static_cast<long long>(std::floor(x * s + 0.5)),
                                       static_cast<long long>(std::floor(y * s + 0.5)), a);
            return;
        }
        m.ready();  // the read back pointed the renderer away
    }
    SDL_Texture* t = it->second.tex.get();
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, alpha_byte(alpha));
    // Its logical size at the scale drawn into: its own pixels, 1:1, when the scales agree.
    const double k = s / it->second.scale;
    const SDL_FRect dst{static_cast<float>(x * s), static_cast<float>(y * s),
                        static_cast<float>(it->second.pw * k), static_cast<float>(it->second.ph * k)};
    SDL_RenderCopyF(m.renderer, t, nullptr, &dst);
}

int sdl_backend::target_width(int id) {
    const auto it = impl_->targets.find(id);
    return it == impl_->targets.end() ? 0 : it->second.w;
}

int sdl_backend::target_height(int id) {
    const auto it = impl_->targets.find(id);
    return it == impl_->targets.end() ? 0 : it->second.h;
}

int sdl_backend::sprite_from_target(int id, int x, int y, int w, int h, bool smooth, double xorigin,
                                    double yorigin) {
    auto& m = *impl_;
    const auto it = m.targets.find(id);
    if (it == m.targets.end()) return -1;
    // Clipped in 64 bits: SDL_IntersectRect would overflow on x + w near the ends of int.
    const long long l = std::max(x, 0), t = std::max(y, 0);
    const long long r = std::min(static_cast<long long>(x) + w, static_cast<long long>(it->second.w));
    const long long b = std::min(static_cast<long long>(y) + h, static_cast<long long>(it->second.h));
    if (w <= 0 || h <= 0 || r <= l || b <= t) return -1;
    // The same part of its pixels.
    const double k = it->second.scale;
    const auto px = [&](long long v, int most) {
        return static_cast<int>(std::clamp<long long>(std::llround(static_cast<double>(v) * k), 0, most));
    };
    const int pl = px(l, it->second.pw), pt = px(t, it->second.ph);
    const SDL_Rect part{pl, pt, std::max(1, px(r, it->second.pw) - pl), std::max(1, px(b, it->second.ph) - pt)};
    if (part.x + part.w > it->second.pw || part.y + part.h > it->second.ph) return -1;
    // Kept as pixels, not as a target texture, so that the sprite outlives a lost target.
    surface_ptr copy(SDL_CreateRGBSurfaceWithFormat(0, part.w, part.h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!copy) return -1;
    SDL_SetRenderTarget(m.renderer, it->second.tex.get());
    const int read = SDL_RenderReadPixels(m.renderer, &part, SDL_PIXELFORMAT_ARGB8888, copy->pixels, copy->pitch);
    m.unbind();
    if (read != 0) return -1;
    while (m.sprites.count(m.next_copy_sprite)) ++m.next_copy_sprite;
    const int sid = m.next_copy_sprite++;
    impl::sprite_rec rec;
    rec.def.name = "copy of target " + std::to_string(id);
    rec.width = static_cast<int>(r - l);
    rec.height = static_cast<int>(b - t);
    rec.xorigin = xorigin;
    rec.yorigin = yorigin;
    rec.frames = 1;
    rec.copy = std::move(copy);
    rec.smooth = smooth;
    m.sprites[sid] = std::move(rec);
    return sid;
}

bool sdl_backend::impl::read_back(target_rec& r) {
    std::vector<Uint32> px(static_cast<std::size_t>(r.pw) * static_cast<std::size_t>(r.ph));
    SDL_SetRenderTarget(renderer, r.tex.get());
    const int read = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), r.pw * 4);
    unbind();
    if (read != 0) return false;
    r.copy.assign(px.data(), r.pw, r.ph, r.pw * 4);
    r.copy_fresh = true;
    return true;
}

void sdl_backend::impl::drop_targets() {
    targets.clear();
    unbind();
}

void sdl_backend::lose_all_targets() {
    impl_->drop_targets();
    impl_->lost_event_pending = true;  // told to the runtime as the renderer's own loss would be
}

// After a device reset every texture is gone: atlases and sprites are made again when next drawn.
void sdl_backend::impl::reset_device() {
    for (auto& f : fonts)
        if (f) f->drop_textures();
    scaled_fonts.clear();
    for (auto& [id, r] : sprites) {
        r.levels.clear();
        r.copy_tex.reset();
    }
    level_bytes = 0;
    if (!soft)
        for (auto& c : canvas) c = make_canvas();
    frame_pixels_valid = false;
    unbind();
}

// ==== frames and screenshots ======================================================================

void sdl_backend::begin_frame() {
    auto& m = *impl_;
    m.stack.clear();
    int w = 0, h = 0;
    m.output_size(w, h);
    m.use_output(w, h);
    m.bind();
    if (m.soft) return m.fill_soft_canvas(SDL_Color{0, 0, 0, 255});
    SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m.renderer, 0, 0, 0, 255);
    SDL_RenderClear(m.renderer);
}

// Software, windowed: the canvas goes 1:1 into the window's own surface, between the bars; scaled only
// when the window changed size while the frame was drawn.
void sdl_backend::impl::present_soft() {
    SDL_Surface* ws = SDL_GetWindowSurface(window);
    if (!ws) return;
    SDL_FillRect(ws, nullptr, SDL_MapRGB(ws->format, 0, 0, 0));
    const letterbox lb = fit_canvas(opts.canvas_w, opts.canvas_h, ws->w, ws->h);
    SDL_Rect dst{static_cast<int>(std::lround(lb.offset_x)), static_cast<int>(std::lround(lb.offset_y)),
                 static_cast<int>(std::lround(opts.canvas_w * lb.scale)),
                 static_cast<int>(std::lround(opts.canvas_h * lb.scale))};
    if (dst.w == canvas_pw && dst.h == canvas_ph)
        SDL_BlitSurface(soft_canvas.get(), nullptr, ws, &dst);
    else
        SDL_BlitScaled(soft_canvas.get(), nullptr, ws, &dst);
    SDL_UpdateWindowSurface(window);
}

// Every composed sprite level and glyph atlas: the caches that the cap bounds.
std::size_t sdl_backend::impl::cache_bytes() const {
    std::size_t n = level_bytes;
    for (const auto& f : fonts)
        if (f) n += f->bytes();
    for (const auto& [key, e] : scaled_fonts) n += e.atlas ? e.atlas->bytes() : 0;
    return n;
}

// Over the cap, the least recently drawn sprite levels and glyph atlases of other scales go first. What
// this frame drew stays, so one frame that needs more than the cap does not compose everything again; the
// logical atlases hold the metrics and stay too.
void sdl_backend::impl::trim_caches() {
    std::size_t total = cache_bytes();
    if (total <= sdl_backend::cache_cap) return;
    struct entry {
        std::uint64_t used;
        std::size_t bytes;
        sprite_rec* sprite;  // a level of it, or else a scaled atlas
        std::uint64_t level;
        std::pair<int, long> font;
    };
    std::vector<entry> all;
    for (auto& [id, r] : sprites)
        for (const auto& [key, l] : r.levels) all.push_back({l.used, l.bytes, &r, key, {}});
    for (const auto& [key, e] : scaled_fonts)
        all.push_back({e.used, e.atlas ? e.atlas->bytes() : 0, nullptr, 0, key});
    std::sort(all.begin(), all.end(), [](const entry& a, const entry& b) { return a.used < b.used; });
    for (const entry& e : all) {
        if (total <= sdl_backend::cache_cap || e.used >= frames_shown) break;
        total -= e.bytes;
        if (e.sprite) {
            level_bytes -= e.bytes;
            e.sprite->levels.erase(e.level);
        } else {
            scaled_fonts.erase(e.font);
        }
    }
}

void sdl_backend::end_frame() {
    auto& m = *impl_;
    m.trim_caches();
    ++m.frames_shown;
    m.stack.clear();
    if (m.soft) {
        SDL_RenderFlush(m.renderer);
        if (m.window) m.present_soft();
        m.finished = m.drawing;
        m.drawing ^= 1;
        m.soft_canvas->pixels = m.soft_pixels[static_cast<std::size_t>(m.drawing)].data();
        m.unbind();
        return;
    }
    SDL_SetRenderTarget(m.renderer, nullptr);
    SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m.renderer, 0, 0, 0, 255);
    SDL_RenderClear(m.renderer);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(m.renderer, &ow, &oh);
    // 1:1 between the bars, at whole pixels; scaled only when the window changed size during the frame.
    const letterbox lb = fit_canvas(m.opts.canvas_w, m.opts.canvas_h, ow, oh);
    const SDL_Rect dst{static_cast<int>(std::lround(lb.offset_x)), static_cast<int>(std::lround(lb.offset_y)),
                       static_cast<int>(std::lround(m.opts.canvas_w * lb.scale)),
                       static_cast<int>(std::lround(m.opts.canvas_h * lb.scale))};
    SDL_Texture* shown = m.canvas[static_cast<std::size_t>(m.drawing)].get();
    SDL_SetTextureScaleMode(
        shown, dst.w == m.canvas_pw && dst.h == m.canvas_ph ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    SDL_RenderCopy(m.renderer, shown, nullptr, &dst);
    SDL_RenderPresent(m.renderer);
    m.finished = m.drawing;
    m.drawing ^= 1;
    m.frame_pixels_valid = false;
    m.unbind();
}

const Uint32* sdl_backend::impl::finished_frame() {
    if (soft) return soft_pixels[static_cast<std::size_t>(finished)].data();
    if (frame_pixels_valid) return frame_pixels.data();
    frame_pixels.resize(static_cast<std::size_t>(canvas_pw) * static_cast<std::size_t>(canvas_ph));
    SDL_SetRenderTarget(renderer, canvas[static_cast<std::size_t>(finished)].get());
    const int read =
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, frame_pixels.data(), canvas_pw * 4);
    unbind();
    if (read != 0) throw std::runtime_error(std::string("cannot read the frame back: ") + SDL_GetError());
    frame_pixels_valid = true;
    return frame_pixels.data();
}

SDL_Renderer* sdl_backend::sdl_renderer() { return impl_->renderer; }

void sdl_backend::resize(int w, int h) {
    auto& m = *impl_;
    if (w <= 0 || h <= 0 || w > largest_side || h > largest_side) return;
    if (m.window) {
        SDL_SetWindowSize(m.window, w, h);
    } else {
        m.asked_w = w;
        m.asked_h = h;
    }
}

double sdl_backend::output_scale() const { return impl_->scale; }
int sdl_backend::frame_width() const { return impl_->canvas_pw; }
int sdl_backend::frame_height() const { return impl_->canvas_ph; }
std::size_t sdl_backend::cache_bytes() const { return impl_->cache_bytes(); }

unsigned sdl_backend::pixel(int x, int y) {
    auto& m = *impl_;
    if (x < 0 || y < 0 || x >= m.canvas_pw || y >= m.canvas_ph) return 0;
    const Uint32 p = m.finished_frame()[static_cast<std::size_t>(y) * static_cast<std::size_t>(m.canvas_pw) +
                                        static_cast<std::size_t>(x)];
    return ((p >> 16) & 255u) | (p & 0xFF00u) | ((p & 255u) << 16) | (p & 0xFF000000u);
}

void sdl_backend::save_screenshot(const std::string& png_path) {
    auto& m = *impl_;
    const Uint32* frame = m.finished_frame();
    surface_ptr s(SDL_CreateRGBSurfaceWithFormat(0, m.canvas_pw, m.canvas_ph, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!s) throw std::runtime_error("cannot write screenshot " + png_path + ": " + SDL_GetError());
    // The window shows the canvas opaque, whatever alpha was cleared into it, and so does the picture.
    for (int y = 0; y < m.canvas_ph; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        const Uint32* from = frame + static_cast<std::size_t>(y) * static_cast<std::size_t>(m.canvas_pw);
        for (int x = 0; x < m.canvas_pw; ++x) row[x] = from[x] | 0xFF000000u;
    }
    if (IMG_SavePNG(s.get(), png_path.c_str()) != 0)
        throw std::runtime_error("cannot write screenshot " + png_path + ": " + IMG_GetError());
}

// ==== input =======================================================================================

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

// ==== clock and services ==========================================================================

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
    if (!impl_->opts.headless && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, impl_->opts.title.c_str(),
                                                          t.c_str(), impl_->window) == 0)
        return;
    std::printf("message: %s\n", t.c_str());  // headless, or no way to show a box: never block
    std::fflush(stdout);
}

}  // namespace platform::sdl
