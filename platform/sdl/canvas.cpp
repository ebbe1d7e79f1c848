// The canvas and presenting. Everything is drawn at the output's own pixel size: the
// canvas is the logical canvas times the letterbox scale s of the window (or of the headless output size),
// and end_frame places it 1:1 into the window between its bars (or, headless, only keeps it). Two canvases
// take turns, so the last finished frame stays readable for screenshots while the next one is drawn.
//
// With an accelerated renderer the canvases are target textures. Headless, or when no accelerated renderer
// can be had, they are two pixel buffers of ours under one surface that a software renderer draws into:
// text and render targets on the canvas are then blended straight into those pixels, as SDL's software
// blits of coloured glyphs and of large pictures are the slowest part of a frame.
#include "backend_state.hpp"
#include "platform/file_write.hpp"
#include "platform/shown_text.hpp"
#include "platform/stop_signal.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#ifdef TAROT_WEB_PAGE
#include "browser_page.hpp"
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace platform::sdl {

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
    other_canvas_ready();
    soft_pixels[static_cast<std::size_t>(drawing)].assign(n, 0xFF000000u);
    // The other canvas is first drawn into once the first frame is shown: a helper thread faults its pages
    // in and blackens them meanwhile, off the way to that frame (at 2x some 3600 page faults, several ms).
    const auto fill = [&other = soft_pixels[static_cast<std::size_t>(drawing ^ 1)], n] {
        other.assign(n, 0xFF000000u);
    };
#ifdef __EMSCRIPTEN__
    other_canvas = std::async(std::launch::deferred, fill);  // a thread there would wait for the page's turn
#else
    try {
        const stop_signals_blocked main_thread_only;
        other_canvas = std::async(std::launch::async, fill);
    } catch (const std::system_error&) {
        fill();
    }
#endif
    soft_canvas.reset(SDL_CreateRGBSurfaceWithFormatFrom(soft_pixels[static_cast<std::size_t>(drawing)].data(),
                                                         canvas_pw, canvas_ph, 32, canvas_pw * 4,
                                                         SDL_PIXELFORMAT_ARGB8888));
    if (!soft_canvas) throw std::runtime_error(std::string("cannot create the canvas: ") + SDL_GetError());
    SDL_SetSurfaceBlendMode(soft_canvas.get(), SDL_BLENDMODE_NONE);
    soft = true;
}

void sdl_backend::impl::other_canvas_ready() {
    if (other_canvas.valid()) other_canvas.get();
}

// The software renderer draws into the one surface it was made with, so a new scale gives that surface
// new pixels and a new size, and the renderer a viewport of it.
void sdl_backend::impl::size_soft_canvas() {
    canvas_pw = std::max(1, static_cast<int>(std::lround(opts.canvas_w * scale)));
    canvas_ph = std::max(1, static_cast<int>(std::lround(opts.canvas_h * scale)));
    const auto n = static_cast<std::size_t>(canvas_pw) * static_cast<std::size_t>(canvas_ph);
    SDL_RenderFlush(renderer);
    forget_composite();
    other_canvas_ready();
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
    must_draw = true;  // the bars moved, if nothing else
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
        forget_composite();
        for (auto& c : canvas) c = make_canvas();
        frame_pixels_valid = false;
    }
    unbind();
}


// The renderer points at a canvas or target only while something draws. Between frames it points at the
// window, because SDL's renderer rewrites touch coordinates as they arrive against whatever it points at,
// and its software renderer then takes the canvas texture's size for the window's.
// A caller that may take over what the canvas holds back (see held_canvas) draws it itself.
bool sdl_backend::impl::ready(bool draw_held_now) {
    if (!bound) bind();
    if (draw_held_now && stack.empty()) draw_held();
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
        // What SDL draws goes into the target's texture: one made now if its pixels were our own.
        if (it == targets.end() || !give_to_renderer(it->second))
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

void sdl_backend::begin_frame() {
    auto& m = *impl_;
    m.stack.clear();
    int w = 0, h = 0;
    m.output_size(w, h);
    m.use_output(w, h);
    m.pending.clear();
    m.pending_targets.clear();
    m.stood_in = false;
    m.take_backdrop();
    // Start-up's warm-up, asked for before the first frame, is then composed beside it.
    if (m.background) m.send_warm_requests();
    m.direct = !m.opts.skip_unchanged;
    if (m.direct) m.canvas_begin();
}

// The canvas about to be drawn, cleared to black once the first drawing shows whether it has to be.
void sdl_backend::impl::canvas_begin() {
    bind();
    held = {true, nullptr, 0, 0};
}

void sdl_backend::impl::draw_held() {
    if (held.clear) {
        held.clear = false;
        if (soft) {
            fill_soft_canvas(SDL_Color{0, 0, 0, 255});
        } else {
            SDL_Texture* bound_to = SDL_GetRenderTarget(renderer);
            SDL_SetRenderTarget(renderer, canvas[static_cast<std::size_t>(drawing)].get());
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
            SDL_SetRenderTarget(renderer, bound_to);
        }
    }
    if (held.picture) {
        SDL_RenderFlush(renderer);
        copy_opaque(soft_canvas.get(), held.picture, held.x, held.y);
        held.picture = nullptr;
    }
}

// A rectangle in canvas pixels that leaves none of the canvas uncovered.
bool sdl_backend::impl::covers_canvas(const SDL_FRect& dst) const {
    return dst.x <= 0 && dst.y <= 0 && dst.x + dst.w >= static_cast<float>(canvas_pw) &&
           dst.y + dst.h >= static_cast<float>(canvas_ph);
}

// Where the canvas goes in an output of ow x oh pixels: 1:1 between the bars, at whole pixels; scaled
// only when the window changed size while the frame was drawn.
SDL_Rect sdl_backend::impl::canvas_place(int ow, int oh) const {
    const letterbox lb = fit_canvas(opts.canvas_w, opts.canvas_h, ow, oh);
    return SDL_Rect{static_cast<int>(std::lround(lb.offset_x)), static_cast<int>(std::lround(lb.offset_y)),
                    static_cast<int>(std::lround(opts.canvas_w * lb.scale)),
                    static_cast<int>(std::lround(opts.canvas_h * lb.scale))};
}

// Software, windowed: the canvas goes 1:1 into the window's own surface, between the bars; scaled only
// when the window changed size while the frame was drawn.
void sdl_backend::impl::present_soft() {
#ifdef TAROT_WEB_PAGE
    // SDL's window surface in the browser has the page's CSS size, not its device pixels: the canvas, and
    // its bars, go onto the page's canvas as they are.
    int ow = 0, oh = 0;
    SDL_GetWindowSizeInPixels(window, &ow, &oh);
    const SDL_Rect dst = canvas_place(ow, oh);
    const Uint32* canvas_pixels = soft_pixels[static_cast<std::size_t>(drawing)].data();
    if (dst.w != canvas_pw || dst.h != canvas_ph || (dst.w >= ow && dst.h >= oh))
        return page::put_pixels(canvas_pixels, canvas_pw, canvas_ph, dst.x, dst.y);
    // The bars and the canvas in one picture of the output's size.
    page_pixels.assign(static_cast<std::size_t>(ow) * static_cast<std::size_t>(oh), 0xFF000000u);
    surface_ptr out(
        SDL_CreateRGBSurfaceWithFormatFrom(page_pixels.data(), ow, oh, 32, ow * 4, SDL_PIXELFORMAT_ARGB8888));
    if (!out) return;
    paint_bars(out.get(), dst);
    for (int y = 0; y < canvas_ph; ++y)
        std::copy_n(canvas_pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas_pw), canvas_pw,
                    page_pixels.begin() + static_cast<std::ptrdiff_t>((y + dst.y) * ow + dst.x));
    page::put_pixels(page_pixels.data(), ow, oh, 0, 0);
#else
    SDL_Surface* ws = SDL_GetWindowSurface(window);
    if (!ws) return;
    SDL_Rect dst = canvas_place(ws->w, ws->h);  // SDL may clip it
    // At 2x a pass over the window is a few milliseconds: black goes only where the canvas leaves room.
    if (dst.x > 0 || dst.y > 0 || dst.x + dst.w < ws->w || dst.y + dst.h < ws->h)
        SDL_FillRect(ws, nullptr, SDL_MapRGB(ws->format, 0, 0, 0));
    if (ws->format->format == SDL_PIXELFORMAT_ARGB8888 || ws->format->format == SDL_PIXELFORMAT_RGB888)
        paint_bars(ws, dst);
    if (dst.w == canvas_pw && dst.h == canvas_ph) {
        if (!copy_to_window(ws, soft_canvas.get(), dst.x, dst.y))
            SDL_BlitSurface(soft_canvas.get(), nullptr, ws, &dst);
    } else {
        SDL_BlitScaled(soft_canvas.get(), nullptr, ws, &dst);
    }
    SDL_UpdateWindowSurface(window);
#endif
}

void sdl_backend::end_frame() {
    auto& m = *impl_;
    m.take_composed();  // skipped or not, so that a level arriving changes the next frame
    m.stack.clear();
    advance_pictures(picture_budget_ms);
    m.unbind();
    draw_message();
    m.draw_held();  // a frame that drew nothing at all is black
    if (!m.direct) {
        if (!m.must_draw && !m.opts.draw_unchanged && m.shown_valid && m.pending == m.shown) {
            ++m.frames_shown;
            m.presented = false;
            return;
        }
        if (m.first_frame_waits && m.frames_presented == 0 && !m.kept_art_composed()) {
            m.held_for_art = true;
            m.presented = false;
            return;
        }
        show_kept();
    } else {
        m.shown_valid = false;  // some calls were drawn before they could be kept
    }
    present();
}

void sdl_backend::hold_first_frame_for_art() { impl_->first_frame_waits = impl_->background != nullptr; }

bool sdl_backend::show_held_frame() {
    auto& m = *impl_;
    if (!m.held_for_art) return true;
    m.take_composed();
    if (!m.kept_art_composed()) return false;
    m.held_for_art = false;
    show_kept();
    present();
    return true;
}

void sdl_backend::show_kept() {
    auto& m = *impl_;
    m.canvas_begin();
    replay_kept();
    m.draw_held();
    std::swap(m.shown, m.pending);
    m.shown_valid = true;
}

void sdl_backend::present() {
    auto& m = *impl_;
    m.pending.clear();
    m.pending_targets.clear();
    m.direct = m.must_draw = false;
    m.presented = true;
    ++m.frames_presented;
    m.trim_caches();
    ++m.frames_shown;
    if (m.soft) {
        SDL_RenderFlush(m.renderer);
        if (m.window) m.present_soft();
        m.other_canvas_ready();
        m.finished = m.drawing;
        m.drawing ^= 1;
        m.soft_canvas->pixels = m.soft_pixels[static_cast<std::size_t>(m.drawing)].data();
        m.unbind();
        return;
    }
    SDL_SetRenderTarget(m.renderer, nullptr);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(m.renderer, &ow, &oh);
    const SDL_Rect dst = m.canvas_place(ow, oh);
    // The canvas is copied over the whole of its place, so only bars leave anything to clear: on a GPU
    // emulated by the CPU each pass over the window is a good part of the frame.
    if (dst.x > 0 || dst.y > 0 || dst.x + dst.w < ow || dst.y + dst.h < oh) {
        SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(m.renderer, 0, 0, 0, 255);
        SDL_RenderClear(m.renderer);
    }
    m.draw_bars(dst);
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
    if (soft) {
        other_canvas_ready();
        return soft_pixels[static_cast<std::size_t>(finished)].data();
    }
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
std::uint64_t sdl_backend::frames_presented() const { return impl_->frames_presented; }
bool sdl_backend::frame_presented() const { return impl_->presented; }
bool sdl_backend::frame_complete() const { return !impl_->stood_in; }
int sdl_backend::frame_width() const { return impl_->canvas_pw; }
int sdl_backend::frame_height() const { return impl_->canvas_ph; }

unsigned sdl_backend::pixel(int x, int y) {
    auto& m = *impl_;
    if (x < 0 || y < 0 || x >= m.canvas_pw || y >= m.canvas_ph) return 0;
    const Uint32 p = m.finished_frame()[static_cast<std::size_t>(y) * static_cast<std::size_t>(m.canvas_pw) +
                                        static_cast<std::size_t>(x)];
    return ((p >> 16) & 255u) | (p & 0xFF00u) | ((p & 255u) << 16) | (p & 0xFF000000u);
}

std::string encode_png(const std::uint32_t* argb, int w, int h) {
    surface_ptr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!s) throw std::runtime_error(SDL_GetError());
    // The window shows the canvas opaque, whatever alpha was cleared into it, and so does the picture.
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        const std::uint32_t* from = argb + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        for (int x = 0; x < w; ++x) row[x] = from[x] | 0xFF000000u;
    }
    // Encoded in memory, so that the file is written whole and every failed write is told.
    std::string png;
    SDL_RWops* out = SDL_AllocRW();
    if (!out) throw std::runtime_error(SDL_GetError());
    out->hidden.unknown.data1 = &png;
    out->size = [](SDL_RWops*) -> Sint64 { return -1; };
    out->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return -1; };
    out->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    out->write = [](SDL_RWops* rw, const void* p, size_t size, size_t n) -> size_t {
        static_cast<std::string*>(rw->hidden.unknown.data1)->append(static_cast<const char*>(p), size * n);
        return n;
    };
    out->close = [](SDL_RWops* rw) {
        SDL_FreeRW(rw);
        return 0;
    };
    if (IMG_SavePNG_RW(s.get(), out, 1) != 0) throw std::runtime_error(IMG_GetError());
    return png;
}

void sdl_backend::save_screenshot(const std::string& png_path) {
    auto& m = *impl_;
    std::string png;
    try {
        png = encode_png(m.finished_frame(), m.canvas_pw, m.canvas_ph);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("cannot write screenshot " + shown_path(png_path) + ": " + e.what());
    }
    write_file(png_path, png);
}

// Nothing the old renderer made is usable, its own state included, so it goes with all it made.
void sdl_backend::renew_renderer() {
    auto& m = *impl_;
    if (m.soft || !m.window) return;
    m.drop_targets();
    m.reset_device();
    for (auto& c : m.canvas) c.reset();  // before the renderer that made them
    SDL_DestroyRenderer(m.renderer);
    const stop_signals_blocked main_thread_only;
    m.renderer = SDL_CreateRenderer(
        m.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC);
    if (!m.renderer) throw std::runtime_error(std::string("cannot create the renderer again: ") + SDL_GetError());
    for (auto& f : m.fonts)
        if (f) f->use_renderer(m.renderer);
    for (auto& c : m.canvas) c = m.make_canvas();
    m.unbind();
    m.lost_event_pending = true;
}

}  // namespace platform::sdl
