// Render targets: they hold s times their logical size, and are lost on a device reset or a new scale.
#include "backend_state.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#endif

namespace platform::sdl {

namespace detail {

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
zeroed_pixels make_zeroed_pixels(std::size_t count) {
    const std::size_t bytes = std::max<std::size_t>(count, 1) * 4;
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return {};
    // Pages made by touching each, in bands on several threads: the kernel makes pages on many processors
    // at once, and one by one they were half of the about page's first frame at 2x. A huge target that
    // text only begins to fill keeps the pages it never touches unmade.
    constexpr std::size_t page = 4096, made_at_once = 32u << 20, a_band = 1u << 20;
    if (bytes <= made_at_once) {
        auto* first = static_cast<volatile char*>(p);
        const std::size_t pages = (bytes + page - 1) / page;
        const std::size_t bands = std::clamp<std::size_t>(bytes / a_band, 1, 4);
        side_by_side(bands, std::min<std::size_t>(bands - 1, static_cast<std::size_t>(helper_threads())),
                     [&](std::size_t b) {
                         for (std::size_t k = pages * b / bands; k < pages * (b + 1) / bands; ++k)
                             first[k * page] = 0;
                     });
    }
    return zeroed_pixels(static_cast<Uint32*>(p), zeroed_free{bytes});
}

void zeroed_free::operator()(Uint32* p) const { munmap(p, bytes); }
#else
zeroed_pixels make_zeroed_pixels(std::size_t count) {
    return zeroed_pixels(static_cast<Uint32*>(std::calloc(std::max<std::size_t>(count, 1), 4)));
}

void zeroed_free::operator()(Uint32* p) const { std::free(p); }
#endif

}  // namespace detail

int sdl_backend::target_create(int w, int h) {
    auto& m = *impl_;
    if (w <= 0 || h <= 0 || w > largest_side || h > largest_side) return -1;
    // Its pixels at the canvas's scale, so that it lands 1:1 on the canvas.
    const int pw = std::max(1, static_cast<int>(std::lround(w * m.scale)));
    const int ph = std::max(1, static_cast<int>(std::lround(h * m.scale)));
    if (pw > largest_side || ph > largest_side || static_cast<long long>(pw) * ph > largest_area ||
        (m.max_texture_w > 0 && pw > m.max_texture_w) || (m.max_texture_h > 0 && ph > m.max_texture_h))
        return -1;
    impl::target_rec rec;
    if (m.soft) {
        rec.own = make_zeroed_pixels(static_cast<std::size_t>(pw) * static_cast<std::size_t>(ph));
        if (!rec.own) return -1;
        rec.own_surface.reset(
            SDL_CreateRGBSurfaceWithFormatFrom(rec.own.get(), pw, ph, 32, pw * 4, SDL_PIXELFORMAT_ARGB8888));
        if (!rec.own_surface) return -1;
        SDL_SetSurfaceBlendMode(rec.own_surface.get(), SDL_BLENDMODE_NONE);  // copied out as it is
    } else {
        texture_ptr t(SDL_CreateTexture(m.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, pw, ph));
        if (!t) return -1;
        SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_BLEND);
        SDL_SetRenderTarget(m.renderer, t.get());  // a new texture holds whatever memory held
        SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(m.renderer, 0, 0, 0, 0);
        SDL_RenderClear(m.renderer);
        rec.tex = std::move(t);
    }
    const int id = m.next_target++;
    rec.w = w;
    rec.h = h;
    rec.pw = pw;
    rec.ph = ph;
    rec.scale = m.scale;
    m.targets[id] = std::move(rec);
    m.unbind();
    return id;
}

// The target drawn into now, while its pixels are still our own.
sdl_backend::impl::target_rec* sdl_backend::impl::own_top() {
    if (stack.empty()) return nullptr;
    const auto it = targets.find(stack.back());
    return it != targets.end() && it->second.own_surface ? &it->second : nullptr;
}

// The target's pixels into a texture of the renderer, for what only SDL draws (sprites, shapes, another
// target); from then on the texture holds them.
bool sdl_backend::impl::give_to_renderer(target_rec& r) {
    if (!r.own_surface) return true;
    texture_ptr t(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, r.pw, r.ph));
    if (!t || SDL_UpdateTexture(t.get(), nullptr, r.own.get(), r.pw * 4) != 0) return false;
    SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_BLEND);
    r.tex = std::move(t);
    r.own_surface.reset();
    r.own.reset();
    return true;
}

bool sdl_backend::target_exists(int id) { return impl_->targets.count(id) != 0; }

void sdl_backend::target_free(int id) {
    auto& m = *impl_;
    if (m.draws_kept_target(id)) draw_kept_now();
    if (m.targets.erase(id) && !m.stack.empty() && m.stack.back() == id) m.unbind();
}

bool sdl_backend::target_push(int id) {
    auto& m = *impl_;
    const auto it = m.targets.find(id);
    if (it == m.targets.end()) return false;
    if (m.draws_kept_target(id)) draw_kept_now();
    it->second.copy_fresh = false;  // whatever comes next may draw into it
    ++it->second.version;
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
    if (m.keep([&](canvas_call& c) {
            c.type = canvas_call::kind::clear;
            c.col = col, c.alpha = alpha;
        }))
        return;
    const SDL_Color c = sdl_colour(col, alpha);
    if (auto* own = m.own_top()) {
        SDL_FillRect(own->own_surface.get(), nullptr, SDL_MapRGBA(own->own_surface->format, c.r, c.g, c.b, c.a));
        return;
    }
    if (!m.ready()) return;
    if (m.soft && m.stack.empty()) return m.fill_soft_canvas(c);
    SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m.renderer, c.r, c.g, c.b, c.a);
    SDL_RenderClear(m.renderer);
}

void sdl_backend::draw_target(int id, double x, double y, double alpha) {
    auto& m = *impl_;
    const auto it = m.targets.find(id);
    // Drawing a target into itself has no defined result in SDL.
    if (it == m.targets.end()) return;
    if (m.keep([&](canvas_call& c) {
            c.type = canvas_call::kind::target;
            c.id = id, c.version = it->second.version;
            c.v = {x, y};
            c.alpha = alpha;
            if (!m.records()) m.pending_targets.push_back(id);
        }))
        return;
    if (!m.ready() || (!m.stack.empty() && m.stack.back() == id)) return;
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
    if (!m.give_to_renderer(it->second)) return;
    m.ready();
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
    if (it->second.own_surface) {
        SDL_Rect from = part;
        if (SDL_BlitSurface(it->second.own_surface.get(), &from, copy.get(), nullptr) != 0) return -1;
    } else {
        SDL_SetRenderTarget(m.renderer, it->second.tex.get());
        const int read =
            SDL_RenderReadPixels(m.renderer, &part, SDL_PIXELFORMAT_ARGB8888, copy->pixels, copy->pitch);
        m.unbind();
        if (read != 0) return -1;
    }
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
    if (r.own_surface) {
        r.copy.assign(r.own.get(), r.pw, r.ph, r.pw * 4);
        r.copy_fresh = true;
        return true;
    }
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
    must_draw = true;
    forget_composite();
    unbind();
}

void sdl_backend::lose_all_targets() {
    if (!impl_->pending_targets.empty()) draw_kept_now();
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
    forget_composite();
    if (!soft)
        for (auto& c : canvas) c = make_canvas();
    frame_pixels_valid = false;
    unbind();
}

}  // namespace platform::sdl
