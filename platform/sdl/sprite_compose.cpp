// Composing a sprite frame at one mip level: each layer is made at that level's resolution (nanosvg for
// SVG, SDL_ttf at the scaled pixel size for text) and laid over the ones below.
#include "sdl_internal.hpp"

#include <SDL_image.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <type_traits>

namespace platform::sdl::detail {

namespace {

struct surface_deleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using surface_ptr = std::unique_ptr<SDL_Surface, surface_deleter>;

int round_px(double v) { return static_cast<int>(std::lround(v)); }

// Lays src over dst with its top-left corner at (x, y). Both hold straight (not premultiplied) alpha;
// SDL_BlitSurface would multiply the colour of a half-covered pixel into a transparent one, leaving
// dark fringes on every antialiased edge that is not over an opaque layer.
void over(SDL_Surface* dst, SDL_Surface* layer, int x, int y) {
    surface_ptr converted;
    SDL_Surface* src = layer;
    if (src->format->format != SDL_PIXELFORMAT_RGBA32) {
        converted.reset(SDL_ConvertSurfaceFormat(layer, SDL_PIXELFORMAT_RGBA32, 0));
        if (!converted) throw std::runtime_error(std::string("cannot convert a sprite layer: ") + SDL_GetError());
        src = converted.get();
    }
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(dst->w, x + src->w), y1 = std::min(dst->h, y + src->h);
    for (int dy = y0; dy < y1; ++dy) {
        const auto* s = static_cast<const Uint8*>(src->pixels) + (dy - y) * src->pitch + (x0 - x) * 4;
        auto* d = static_cast<Uint8*>(dst->pixels) + dy * dst->pitch + x0 * 4;
        for (int dx = x0; dx < x1; ++dx, s += 4, d += 4) {
            const int sa = s[3];
            if (sa == 0) continue;
            if (sa == 255) {
                d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
                continue;
            }
            const int da = d[3] * (255 - sa);  // what shows through, scaled by 255
            const int oa = sa * 255 + da;
            for (int c = 0; c < 3; ++c) d[c] = static_cast<Uint8>((s[c] * sa * 255 + d[c] * da + oa / 2) / oa);
            d[3] = static_cast<Uint8>((oa + 127) / 255);
        }
    }
}

surface_ptr rasterise_svg(const svg_layer& l, double scale) {
    std::size_t size = 0;
    std::unique_ptr<char, void (*)(void*)> text(static_cast<char*>(SDL_LoadFile(l.file.c_str(), &size)), SDL_free);
    if (!text) throw std::runtime_error("cannot open SVG " + l.file + ": " + SDL_GetError());
    // SDL_image keeps what nanosvg made of a file that is no SVG at all, so such files stop here.
    if (std::string_view(text.get(), size).find("<svg") == std::string_view::npos)
        throw std::runtime_error("cannot parse SVG " + l.file + ": no <svg> element");
    // nanosvg fits the picture into the box keeping its proportions; a zero side follows the other.
    const int w = l.w > 0 ? level_extent(static_cast<int>(std::lround(l.w)), scale) : 0;
    const int h = l.h > 0 ? level_extent(static_cast<int>(std::lround(l.h)), scale) : 0;
    SDL_RWops* rw = SDL_RWFromConstMem(text.get(), static_cast<int>(size));
    surface_ptr s(rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr);
    if (rw) SDL_RWclose(rw);
    if (!s) throw std::runtime_error("cannot parse SVG " + l.file + ": " + IMG_GetError());
    return s;
}

surface_ptr typeset(const sprite_def& def, const text_layer& l, double scale, const font_source& fonts) {
    TTF_Font* font = fonts(l.font, scale);
    if (!font)
        throw std::runtime_error("sprite " + def.name + ": font " + std::to_string(l.font) + " is not defined");
    const auto c = sdl_colour(l.col, 1);
    surface_ptr s(TTF_RenderUTF8_Blended(font, l.text.c_str(), c));
    if (!s) return nullptr;  // empty text
    const double limit = l.max_width * scale;
    if (l.max_width > 0 && s->w > limit) {
        surface_ptr narrow(
            SDL_CreateRGBSurfaceWithFormat(0, std::max(1, round_px(limit)), s->h, 32, s->format->format));
        if (!narrow || SDL_SoftStretchLinear(s.get(), nullptr, narrow.get(), nullptr) != 0)
            throw std::runtime_error("sprite " + def.name + ": cannot fit text \"" + l.text +
                                     "\": " + SDL_GetError());
        s = std::move(narrow);
    }
    return s;
}

}  // namespace

SDL_Surface* compose_frame(const sprite_def& def, int frame, double scale, const font_source& fonts) {
    surface_ptr out(SDL_CreateRGBSurfaceWithFormat(0, level_extent(def.width, scale),
                                                   level_extent(def.height, scale), 32, SDL_PIXELFORMAT_RGBA32));
    if (!out) throw std::runtime_error("cannot compose sprite " + def.name + ": " + SDL_GetError());
    SDL_FillRect(out.get(), nullptr, 0);
    for (const auto& layer : def.frames[static_cast<std::size_t>(frame)]) {
        std::visit(
            [&](const auto& l) {
                using L = std::decay_t<decltype(l)>;
                if constexpr (std::is_same_v<L, svg_layer>) {
                    const auto s = rasterise_svg(l, scale);
                    over(out.get(), s.get(), round_px(l.x * scale), round_px(l.y * scale));
                } else {
                    const auto s = typeset(def, l, scale, fonts);
                    if (s)
                        over(out.get(), s.get(), round_px(l.x * scale - s->w / 2.0),
                             round_px(l.y * scale - s->h / 2.0));
                }
            },
            layer);
    }
    return out.release();
}

}  // namespace platform::sdl::detail
