// The letterbox's bars, drawn at the output's pixels: they carry on what covers the whole canvas, so that a
// phone taller than the canvas shows the app's sky edge to edge. A backdrop (a sprite drawn exactly over
// the canvas) is mirrored at each edge of the canvas, which continues its picture without a seam; a
// rectangle or clear over the whole canvas (a veil) is spread over the whole output. Everything else stays
// on the canvas, whose coordinates and pointer mapping do not change.
#include "backend_state.hpp"

#include <cmath>

namespace platform::sdl {

namespace {

// u reflected into 0..n-1 at every edge of n: 0 1 .. n-1 n-1 .. 1 0 0 1 ..
int mirrored(int u, int n) {
    const int m = ((u % (2 * n)) + 2 * n) % (2 * n);
    return m < n ? m : 2 * n - 1 - m;
}

}  // namespace

// The shown frame's calls that reach into the bars, in drawing order.
std::vector<sdl_backend::impl::bar_layer> sdl_backend::impl::bar_layers() {
    std::vector<bar_layer> out;
    if (!shown_valid) return out;  // drawn as it went: no calls kept to read
    const double w = opts.canvas_w, h = opts.canvas_h;
    for (const canvas_call& c : shown.calls) {
        const auto& v = c.v;
        if (c.type == canvas_call::kind::clear) {
            out.push_back({nullptr, 0, 0, c.col, c.alpha, false});
        } else if (c.type == canvas_call::kind::rect) {
            if (std::min(v[0], v[2]) <= 0 && std::min(v[1], v[3]) <= 0 && std::max(v[0], v[2]) >= w &&
                std::max(v[1], v[3]) >= h)
                out.push_back({nullptr, 0, 0, c.col, c.alpha, true});
        } else if (c.type == canvas_call::kind::sprite && c.level > 0 && v[2] > 0 && v[3] > 0) {
            const auto it = sprites.find(c.id);
            if (it == sprites.end() || it->second.copy) continue;
            sprite_rec& r = it->second;
            // Within half a pixel of the canvas: the backdrop, not a picture that happens to be large.
            const double left = v[0] - r.xorigin * v[2], top = v[1] - r.yorigin * v[3];
            const double tol = 0.5 / scale;
            if (std::abs(left) <= tol && std::abs(top) <= tol && std::abs(left + r.width * v[2] - w) <= tol &&
                std::abs(top + r.height * v[3] - h) <= tol)
                out.push_back({&r, ((c.frame % r.frames) + r.frames) % r.frames, c.level, c.col, c.alpha, true});
        }
    }
    return out;
}

// Through the renderer, onto the whole output before the canvas is placed over its middle at `canvas`.
void sdl_backend::impl::draw_bars(const SDL_Rect& canvas_rect) {
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    if (canvas_rect.w <= 0 || canvas_rect.h <= 0 || (canvas_rect.w >= ow && canvas_rect.h >= oh)) return;
    for (const bar_layer& l : bar_layers()) {
        const SDL_Color c = sdl_colour(l.col, l.alpha);
        if (!l.backdrop) {
            SDL_SetRenderDrawBlendMode(renderer, l.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
            SDL_RenderFillRect(renderer, nullptr);
            continue;
        }
        SDL_Texture* t = level_tex(composed_level(*l.backdrop, l.frame, l.level), *l.backdrop);
        SDL_SetTextureColorMod(t, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(t, c.a);
        // Copies of the canvas's size around it, each one the mirror of its neighbour.
        const auto first = [](int at, int n) { return static_cast<int>(std::floor(-double(at) / n)); };
        const auto last = [](int at, int n, int out) {
            return static_cast<int>(std::floor(double(out - 1 - at) / n));
        };
        for (int j = first(canvas_rect.y, canvas_rect.h); j <= last(canvas_rect.y, canvas_rect.h, oh); ++j)
            for (int i = first(canvas_rect.x, canvas_rect.w); i <= last(canvas_rect.x, canvas_rect.w, ow); ++i) {
                if (i == 0 && j == 0) continue;
                const SDL_Rect tile{canvas_rect.x + i * canvas_rect.w, canvas_rect.y + j * canvas_rect.h,
                                    canvas_rect.w, canvas_rect.h};
                const int flip = (i % 2 ? SDL_FLIP_HORIZONTAL : 0) | (j % 2 ? SDL_FLIP_VERTICAL : 0);
                SDL_RenderCopyEx(renderer, t, nullptr, &tile, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
            }
    }
}

// By hand, into an ARGB8888 surface the size of the output: the bars only, the canvas's place left as it is.
void sdl_backend::impl::paint_bars(SDL_Surface* out, const SDL_Rect& canvas_rect) {
    if (canvas_rect.w <= 0 || canvas_rect.h <= 0) return;
    SDL_Rect bars[2]{};  // above and below, or left and right
    if (canvas_rect.h < out->h) {
        bars[0] = {0, 0, out->w, canvas_rect.y};
        bars[1] = {0, canvas_rect.y + canvas_rect.h, out->w, out->h - canvas_rect.y - canvas_rect.h};
    } else {
        bars[0] = {0, 0, canvas_rect.x, out->h};
        bars[1] = {canvas_rect.x + canvas_rect.w, 0, out->w - canvas_rect.x - canvas_rect.w, out->h};
    }
    const std::vector<bar_layer> layers = bar_layers();
    for (const SDL_Rect& bar : bars) {
        if (bar.w <= 0 || bar.h <= 0) continue;
        SDL_SetClipRect(out, &bar);
        for (const bar_layer& l : layers) {
            const SDL_Color c = sdl_colour(l.col, l.alpha);
            if (!l.backdrop) {
                if (l.blend)
                    blend_fill(out, bar.x, bar.y, bar.x + bar.w, bar.y + bar.h, c);
                else
                    SDL_FillRect(out, &bar, static_cast<Uint32>(c.a) << 24 | c.r << 16 | c.g << 8 | c.b);
                continue;
            }
            const level_rec& lv = composed_level(*l.backdrop, l.frame, l.level);
            const SDL_Surface* src = lv.pixels.get();
            if (!src || c.r != 255 || c.g != 255 || c.b != 255 || c.a != 255) continue;  // drawn opaque only
            for (int y = bar.y; y < bar.y + bar.h; ++y) {
                const int sy = std::min(mirrored(y - canvas_rect.y, canvas_rect.h), src->h - 1);
                const auto* from =
                    reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + sy * src->pitch);
                auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
                for (int x = bar.x; x < bar.x + bar.w; ++x)
                    to[x] = from[std::min(mirrored(x - canvas_rect.x, canvas_rect.w), src->w - 1)] | 0xFF000000u;
            }
        }
    }
    SDL_SetClipRect(out, nullptr);
}

}  // namespace platform::sdl
