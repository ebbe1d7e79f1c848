// The SDL2 backend. Everything is drawn into a canvas of the canvas size; end_frame letterboxes it into the
// window (or, headless, only keeps it). Two canvases take turns, so the last finished frame stays readable
// for screenshots while the next one is drawn.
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

constexpr int mip_levels = 4;  // 1, 1/2, 1/4, 1/8 of the full size

// The smallest level that is still at least as large as the sprite is drawn.
int pick_level(double scale) {
    int k = 0;
    while (k < mip_levels - 1 && scale <= 1.0 / (2 << k)) ++k;
    return k;
}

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
    if (env_set("SDL_VIDEODRIVER")) return true;
    if (!env_set("DISPLAY") && !env_set("WAYLAND_DISPLAY")) return false;
    const bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (ok) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (live_backends == 0) SDL_Quit();
    return ok;
}

// ==== start-up and shut-down ======================================================================

struct sdl_backend::impl {
    struct sprite_rec {
        sprite_def def;
        int width = 0, height = 0, frames = 0;
        double xorigin = 0, yorigin = 0;
        std::vector<std::array<texture_ptr, mip_levels>> levels;  // per frame, composed when first drawn
        surface_ptr copy;  // a sprite made from a render target: its pixels, kept to survive a device reset
        bool smooth = true;
    };
    struct target_rec {
        texture_ptr tex;
        int w = 0, h = 0;
        // Software: its pixels as last read back, for blending onto the canvas; stale once it is pushed.
        sparse_picture copy;
        bool copy_fresh = false;
    };

    options opts;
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

    std::vector<std::unique_ptr<font_atlas>> fonts;  // by font id
    std::vector<font_def> font_defs;
    std::map<std::pair<int, int>, TTF_Font*> sized_fonts;  // (font, pixel size) for composing sprites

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
    void present_soft();
    void bind();
    void unbind();
    bool ready();
    font_atlas* font(int id);
    TTF_Font* sized_font(int id, double scale);
    SDL_Texture* level_texture(sprite_rec& r, int frame, int level);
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

    if (!o.headless) {
        int w = o.canvas_w, h = o.canvas_h;
        SDL_Rect bounds{};
        if (SDL_GetDisplayUsableBounds(0, &bounds) == 0 || SDL_GetDisplayBounds(0, &bounds) == 0) {
            const point size = default_window_size(o.canvas_w, o.canvas_h, bounds.w, bounds.h);
            w = static_cast<int>(std::lround(size.x));
            h = static_cast<int>(std::lround(size.y));
        }
        window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                  SDL_WINDOW_RESIZABLE);
        if (!window) throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!renderer) {
        make_soft_canvas();
        renderer = SDL_CreateSoftwareRenderer(soft_canvas.get());
    }
    if (!renderer) throw std::runtime_error(std::string("cannot create a renderer: ") + SDL_GetError());
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        max_texture_w = info.max_texture_width;
        max_texture_h = info.max_texture_height;
    }
    if (!soft)
        for (auto& c : canvas) c = make_canvas();
    unbind();
    SDL_StartTextInput();
    start_ticks = SDL_GetTicks64();
}

texture_ptr sdl_backend::impl::make_canvas() {
    texture_ptr t(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, opts.canvas_w,
                                    opts.canvas_h));
    if (!t) throw std::runtime_error(std::string("cannot create the canvas texture: ") + SDL_GetError());
    SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_NONE);   // it covers the window, bars aside
    SDL_SetTextureScaleMode(t.get(), SDL_ScaleModeLinear);  // the letterbox scales it
    SDL_SetRenderTarget(renderer, t.get());                 // black until the first frame is finished
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    return t;
}

void sdl_backend::impl::make_soft_canvas() {
    const auto n = static_cast<std::size_t>(opts.canvas_w) * static_cast<std::size_t>(opts.canvas_h);
    for (auto& b : soft_pixels) b.assign(n, 0xFF000000u);
    soft_canvas.reset(SDL_CreateRGBSurfaceWithFormatFrom(soft_pixels[static_cast<std::size_t>(drawing)].data(),
                                                         opts.canvas_w, opts.canvas_h, 32, opts.canvas_w * 4,
                                                         SDL_PIXELFORMAT_ARGB8888));
    if (!soft_canvas) throw std::runtime_error(std::string("cannot create the canvas: ") + SDL_GetError());
    SDL_SetSurfaceBlendMode(soft_canvas.get(), SDL_BLENDMODE_NONE);
    soft = true;
}

sdl_backend::impl::~impl() {
    if (counted) SDL_StopTextInput();
    sprites.clear();
    targets.clear();
    fonts.clear();
    for (auto& [key, f] : sized_fonts) TTF_CloseFont(f);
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
    TTF_SetFontKerning(f.get(), 0);  // widths must add up per character: the layout hyphenates on that
    if (def.bold) TTF_SetFontStyle(f.get(), TTF_STYLE_BOLD);
    const auto slot = static_cast<std::size_t>(id);
    if (m.fonts.size() <= slot) {
        m.fonts.resize(slot + 1);
        m.font_defs.resize(slot + 1);
    }
    m.fonts[slot] = std::make_unique<font_atlas>(m.renderer, f.get(), m.soft);
    f.release();  // the atlas owns it now
    m.font_defs[slot] = def;
    for (auto it = m.sized_fonts.begin(); it != m.sized_fonts.end();) {
        if (it->first.first == id) {
            TTF_CloseFont(it->second);
            it = m.sized_fonts.erase(it);
        } else {
            ++it;
        }
    }
}

// An unknown font id falls back to the first font defined, so text still shows.
font_atlas* sdl_backend::impl::font(int id) {
    if (id >= 0 && static_cast<std::size_t>(id) < fonts.size() && fonts[static_cast<std::size_t>(id)])
        return fonts[static_cast<std::size_t>(id)].get();
    for (auto& f : fonts)
        if (f) return f.get();
    return nullptr;
}

// Kerning stays on in these: their lines are typeset once into a picture, and no layout measures them.
TTF_Font* sdl_backend::impl::sized_font(int id, double scale) {
    if (id < 0 || static_cast<std::size_t>(id) >= font_defs.size()) return nullptr;
    const font_def& def = font_defs[static_cast<std::size_t>(id)];
    if (def.file.empty()) return nullptr;
    const int px = std::max(1, static_cast<int>(std::lround(def.pixel_size * scale)));
    auto& f = sized_fonts[{id, px}];
    if (!f) {
        f = TTF_OpenFont(def.file.c_str(), px);
        if (!f) {
            sized_fonts.erase({id, px});
            throw std::runtime_error("cannot open font " + def.file + ": " + TTF_GetError());
        }
        if (def.bold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    }
    return f;
}

double sdl_backend::text_width(int font, std::string_view utf8) {
    font_atlas* f = impl_->font(font);
    return f ? f->width(utf8) : 0;
}

double sdl_backend::line_height(int font) {
    font_atlas* f = impl_->font(font);
    return f ? f->height() : 0;
}

void sdl_backend::draw_text(double x, double y, std::string_view utf8, const text_style& style) {
    auto& m = *impl_;
    font_atlas* f = m.font(style.font);
    if (!f || utf8.empty() || !m.ready()) return;
    if (style.halign == 1 || style.halign == 2) x -= f->width(utf8) * (style.halign == 1 ? 0.5 : 1.0);
    if (style.valign == 1 || style.valign == 2) y -= f->height() * (style.valign == 1 ? 0.5 : 1.0);
    if (!usable(x) || !usable(y)) return;
    if (m.soft && m.stack.empty()) {
        SDL_RenderFlush(m.renderer);  // what was drawn before lies below
        f->blend_into(m.soft_canvas.get(), x, y, utf8, sdl_colour(style.col, style.alpha));
    } else {
        f->draw(x, y, utf8, sdl_colour(style.col, style.alpha));
    }
}

// ==== sprites =====================================================================================

void sdl_backend::define_sprite(int id, const sprite_def& def) {
    // Only check the files here; nothing is rasterised until the sprite is drawn at some size.
    for (const auto& frame : def.frames)
        for (const auto& layer : frame)
            if (const auto* svg = std::get_if<svg_layer>(&layer)) {
                SDL_RWops* rw = SDL_RWFromFile(svg->file.c_str(), "rb");
                if (!rw) throw std::runtime_error("cannot open SVG " + svg->file + ": " + SDL_GetError());
                SDL_RWclose(rw);
            }
    impl::sprite_rec r;
    r.def = def;
    r.width = def.width;
    r.height = def.height;
    r.xorigin = def.xorigin;
    r.yorigin = def.yorigin;
    r.frames = static_cast<int>(def.frames.size());
    r.levels.resize(def.frames.size());
    impl_->sprites[id] = std::move(r);
}

sprite_info sdl_backend::sprite(int id) {
    const auto it = impl_->sprites.find(id);
    if (it == impl_->sprites.end()) return {};
    const auto& r = it->second;
    return sprite_info{true, r.width, r.height, r.xorigin, r.yorigin, r.frames};
}

SDL_Texture* sdl_backend::impl::level_texture(sprite_rec& r, int frame, int level) {
    if (r.copy) level = 0;  // a copy of a target has one size only
    auto& slot = r.levels[static_cast<std::size_t>(frame)][static_cast<std::size_t>(level)];
    if (slot) return slot.get();
    surface_ptr owned;
    SDL_Surface* pixels = r.copy.get();
    if (!pixels) {
        owned.reset(compose_frame(r.def, frame, 1.0 / (1 << level),
                                  [this](int id, double scale) { return sized_font(id, scale); }));
        pixels = owned.get();
    }
    slot.reset(SDL_CreateTextureFromSurface(renderer, pixels));
    if (!slot) throw std::runtime_error("cannot make a texture for sprite " + r.def.name + ": " + SDL_GetError());
    SDL_SetTextureBlendMode(slot.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(slot.get(), r.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return slot.get();
}

// Draws the part (l, t, w, h) of the sprite, in full-size pixels and inside the sprite, so that its corner
// (l, t) lands at (ax, ay) and the opposite corner at (ax + w * xs, ay + h * ys): negative scales mirror.
void sdl_backend::impl::draw_region(sprite_rec& r, int frame, double l, double t, double w, double h, double ax,
                                    double ay, double xs, double ys, colour blend, double alpha, bool whole) {
    const double x2 = ax + w * xs, y2 = ay + h * ys;
    if (r.frames <= 0 || r.width <= 0 || r.height <= 0 || xs == 0 || ys == 0 || !ready()) return;
    if (!usable(ax) || !usable(ay) || !usable(x2) || !usable(y2)) return;
    frame = ((frame % r.frames) + r.frames) % r.frames;
    SDL_Texture* tex = level_texture(r, frame, pick_level(std::max(std::abs(xs), std::abs(ys))));
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    const double kx = double(tw) / r.width, ky = double(th) / r.height;
    const SDL_Rect src{static_cast<int>(std::lround(l * kx)), static_cast<int>(std::lround(t * ky)),
                       std::max(1, static_cast<int>(std::lround(w * kx))),
                       std::max(1, static_cast<int>(std::lround(h * ky)))};
    const SDL_FRect dst{static_cast<float>(std::min(ax, x2)), static_cast<float>(std::min(ay, y2)),
                        static_cast<float>(std::abs(w * xs)), static_cast<float>(std::abs(h * ys))};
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
    SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(m.renderer, c.r, c.g, c.b, c.a);
    const SDL_FRect r{static_cast<float>(std::min(x1, x2)), static_cast<float>(std::min(y1, y2)),
                      static_cast<float>(std::abs(x2 - x1)), static_cast<float>(std::abs(y2 - y1))};
    SDL_RenderFillRectF(m.renderer, &r);
}

void sdl_backend::draw_line(double x1, double y1, double x2, double y2, double width, colour col, double alpha) {
    auto& m = *impl_;
    const double dx = x2 - x1, dy = y2 - y1, len = std::hypot(dx, dy);
    if (!m.ready() || !(width > 0) || !(len > 0) || !usable(x1) || !usable(y1) || !usable(x2) || !usable(y2) ||
        !usable(width))
        return;
    // A quad: the segment offset by half the width on each side.
    const auto nx = static_cast<float>(-dy / len * width / 2), ny = static_cast<float>(dx / len * width / 2);
    const auto ax = static_cast<float>(x1), ay = static_cast<float>(y1);
    const auto bx = static_cast<float>(x2), by = static_cast<float>(y2);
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
    if (w <= 0 || h <= 0 || w > largest_side || h > largest_side || static_cast<long long>(w) * h > largest_area ||
        (m.max_texture_w > 0 && w > m.max_texture_w) || (m.max_texture_h > 0 && h > m.max_texture_h))
        return -1;
    texture_ptr t(SDL_CreateTexture(m.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h));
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
    if (m.soft && m.stack.empty()) {
        // SDL's software blit of a picture goes through a generic loop over every pixel, empty or not.
        const Uint8 a = alpha_byte(alpha);
        if (!a) return;
        SDL_RenderFlush(m.renderer);  // what was drawn before lies below
        if (it->second.copy_fresh || m.read_back(it->second)) {
            // Whole pixels, as glyphs are placed.
            it->second.copy.blend_into(m.soft_canvas.get(), static_cast<long long>(std::floor(x + 0.5)),
                                       static_cast<long long>(std::floor(y + 0.5)), a);
            return;
        }
        m.ready();  // the read back pointed the renderer away
    }
    SDL_Texture* t = it->second.tex.get();
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, alpha_byte(alpha));
    const SDL_FRect dst{static_cast<float>(x), static_cast<float>(y), static_cast<float>(it->second.w),
                        static_cast<float>(it->second.h)};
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
    const SDL_Rect part{static_cast<int>(l), static_cast<int>(t), static_cast<int>(r - l),
                        static_cast<int>(b - t)};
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
    rec.width = part.w;
    rec.height = part.h;
    rec.xorigin = xorigin;
    rec.yorigin = yorigin;
    rec.frames = 1;
    rec.levels.resize(1);
    rec.copy = std::move(copy);
    rec.smooth = smooth;
    m.sprites[sid] = std::move(rec);
    return sid;
}

bool sdl_backend::impl::read_back(target_rec& r) {
    std::vector<Uint32> px(static_cast<std::size_t>(r.w) * static_cast<std::size_t>(r.h));
    SDL_SetRenderTarget(renderer, r.tex.get());
    const int read = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), r.w * 4);
    unbind();
    if (read != 0) return false;
    r.copy.assign(px.data(), r.w, r.h, r.w * 4);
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
    for (auto& [id, r] : sprites)
        for (auto& frame : r.levels)
            for (auto& t : frame) t.reset();
    if (!soft)
        for (auto& c : canvas) c = make_canvas();
    frame_pixels_valid = false;
    unbind();
}

// ==== frames and screenshots ======================================================================

void sdl_backend::begin_frame() {
    auto& m = *impl_;
    m.stack.clear();
    m.bind();
    if (m.soft) return m.fill_soft_canvas(SDL_Color{0, 0, 0, 255});
    SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m.renderer, 0, 0, 0, 255);
    SDL_RenderClear(m.renderer);
}

// Software, windowed: the canvas is scaled into the window's own surface.
void sdl_backend::impl::present_soft() {
    SDL_Surface* ws = SDL_GetWindowSurface(window);
    if (!ws) return;
    SDL_FillRect(ws, nullptr, SDL_MapRGB(ws->format, 0, 0, 0));
    const letterbox lb = fit_canvas(opts.canvas_w, opts.canvas_h, ws->w, ws->h);
    SDL_Rect dst{static_cast<int>(std::lround(lb.offset_x)), static_cast<int>(std::lround(lb.offset_y)),
                 static_cast<int>(std::lround(opts.canvas_w * lb.scale)),
                 static_cast<int>(std::lround(opts.canvas_h * lb.scale))};
    SDL_BlitScaled(soft_canvas.get(), nullptr, ws, &dst);
    SDL_UpdateWindowSurface(window);
}

void sdl_backend::end_frame() {
    auto& m = *impl_;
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
    const letterbox lb = fit_canvas(m.opts.canvas_w, m.opts.canvas_h, ow, oh);
    const SDL_FRect dst{static_cast<float>(lb.offset_x), static_cast<float>(lb.offset_y),
                        static_cast<float>(m.opts.canvas_w * lb.scale),
                        static_cast<float>(m.opts.canvas_h * lb.scale)};
    SDL_RenderCopyF(m.renderer, m.canvas[static_cast<std::size_t>(m.drawing)].get(), nullptr, &dst);
    SDL_RenderPresent(m.renderer);
    m.finished = m.drawing;
    m.drawing ^= 1;
    m.frame_pixels_valid = false;
    m.unbind();
}

const Uint32* sdl_backend::impl::finished_frame() {
    if (soft) return soft_pixels[static_cast<std::size_t>(finished)].data();
    if (frame_pixels_valid) return frame_pixels.data();
    frame_pixels.resize(static_cast<std::size_t>(opts.canvas_w) * static_cast<std::size_t>(opts.canvas_h));
    SDL_SetRenderTarget(renderer, canvas[static_cast<std::size_t>(finished)].get());
    const int read =
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, frame_pixels.data(), opts.canvas_w * 4);
    unbind();
    if (read != 0) throw std::runtime_error(std::string("cannot read the frame back: ") + SDL_GetError());
    frame_pixels_valid = true;
    return frame_pixels.data();
}

SDL_Renderer* sdl_backend::sdl_renderer() { return impl_->renderer; }

unsigned sdl_backend::pixel(int x, int y) {
    auto& m = *impl_;
    if (x < 0 || y < 0 || x >= m.opts.canvas_w || y >= m.opts.canvas_h) return 0;
    const Uint32 p = m.finished_frame()[static_cast<std::size_t>(y) * static_cast<std::size_t>(m.opts.canvas_w) +
                                        static_cast<std::size_t>(x)];
    return ((p >> 16) & 255u) | (p & 0xFF00u) | ((p & 255u) << 16) | (p & 0xFF000000u);
}

void sdl_backend::save_screenshot(const std::string& png_path) {
    auto& m = *impl_;
    const Uint32* frame = m.finished_frame();
    surface_ptr s(
        SDL_CreateRGBSurfaceWithFormat(0, m.opts.canvas_w, m.opts.canvas_h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!s) throw std::runtime_error("cannot write screenshot " + png_path + ": " + SDL_GetError());
    // The window shows the canvas opaque, whatever alpha was cleared into it, and so does the picture.
    for (int y = 0; y < m.opts.canvas_h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        const Uint32* from = frame + static_cast<std::size_t>(y) * static_cast<std::size_t>(m.opts.canvas_w);
        for (int x = 0; x < m.opts.canvas_w; ++x) row[x] = from[x] | 0xFF000000u;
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
