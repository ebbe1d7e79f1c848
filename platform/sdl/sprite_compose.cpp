// Composing a sprite frame at one mip level: each layer is made at that level's resolution (nanosvg for
// SVG, SDL_ttf at the scaled pixel size for text) and laid over the ones below. Typesetting happens on the
// main thread (prepare_frame); rasterising and laying over, the costly part, on any (compose).
#include "sdl_internal.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <type_traits>

namespace platform::sdl::detail {

namespace {

int round_px(double v) { return static_cast<int>(std::lround(v)); }

// Lays src over dst with its top-left corner at (x, y). Both hold straight (not premultiplied) alpha;
// SDL_BlitSurface would multiply the colour of a half-covered pixel into a transparent one, leaving
// dark fringes on every antialiased edge that is not over an opaque layer. Every channel is worked out
// alike, so dst may hold either order of them; alpha is the last byte in both.
void over(SDL_Surface* dst, SDL_Surface* layer, int x, int y) {
    surface_ptr converted;
    SDL_Surface* src = layer;
    if (src->format->format != dst->format->format) {
        converted.reset(SDL_ConvertSurfaceFormat(layer, dst->format->format, 0));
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

surface_ptr rasterise_svg(const svg_file& f, int w, int h, Uint32 format) {
    surface_ptr s = rasterise_svg_text(*f.text, w, h, format);
    if (!s) throw std::runtime_error("cannot parse SVG " + f.path + ": no picture in it");
    return s;
}

// A level's sides are rounded one by one, as the canvas's are, and nanosvg fits the picture into that box
// keeping its proportions: the side that rounded down more sets the scale, and the other side's last row
// or column ends a fraction of a pixel short, part see-through. An opaque sprite (a backdrop) is made to
// cover its whole box, so that nothing beneath shows through the canvas's last row; sprites with edges of
// their own (a card's rounded corners) keep their antialiased edge.
void fill_short_edge(SDL_Surface* s) {
    auto* px = static_cast<Uint8*>(s->pixels);
    const auto alpha = [&](int x, int y) -> Uint8& { return px[y * s->pitch + x * 4 + 3]; };
    bool opaque_row = s->h >= 2, opaque_column = s->w >= 2;
    for (int x = 0; x < s->w && opaque_row; ++x) opaque_row = alpha(x, s->h - 2) == 255;
    for (int y = 0; y < s->h && opaque_column; ++y) opaque_column = alpha(s->w - 2, y) == 255;
    if (opaque_row)
        for (int x = 0; x < s->w; ++x) alpha(x, s->h - 1) = 255;
    if (opaque_column)
        for (int y = 0; y < s->h; ++y) alpha(s->w - 1, y) = 255;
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

std::shared_ptr<const std::string> read_svg(const std::string& path) {
    std::size_t size = 0;
    std::unique_ptr<char, void (*)(void*)> text(static_cast<char*>(SDL_LoadFile(path.c_str(), &size)), SDL_free);
    if (!text) throw std::runtime_error("cannot open SVG " + path + ": " + SDL_GetError());
    // SDL_image keeps what nanosvg made of a file that is no SVG at all, so such files stop here.
    auto kept = std::make_shared<const std::string>(text.get(), size);
    if (kept->find("<svg") == std::string::npos)
        throw std::runtime_error("cannot parse SVG " + path + ": no <svg> element");
    return kept;
}

std::shared_ptr<SDL_Surface> layer_cache::find(const std::string& path, int w, int h) {
    const std::lock_guard lock(mutex_);
    const auto it = entries_.find({path, w, h});
    if (it == entries_.end()) return nullptr;
    it->second.used = ++tick_;
    return it->second.picture;
}

void layer_cache::keep(const std::string& path, int w, int h, std::shared_ptr<SDL_Surface> picture) {
    const std::lock_guard lock(mutex_);
    const auto size = [](const SDL_Surface& s) { return static_cast<std::size_t>(s.pitch) * s.h; };
    auto& e = entries_[{path, w, h}];
    if (e.picture) bytes_ -= size(*e.picture);
    e = {std::move(picture), ++tick_};
    bytes_ += size(*e.picture);
    while (bytes_ > cap_ && entries_.size() > 1) {
        const auto oldest = std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
            return a.second.used < b.second.used;
        });
        bytes_ -= size(*oldest->second.picture);
        entries_.erase(oldest);
    }
}

std::size_t layer_cache::bytes() const {
    const std::lock_guard lock(mutex_);
    return bytes_;
}

compose_job prepare_frame(const sprite_def& def, int frame, double scale, const font_source& fonts,
                          const svg_files& files) {
    compose_job job;
    job.name = def.name;
    job.w = level_extent(def.width, scale);
    job.h = level_extent(def.height, scale);
    for (const auto& layer : def.frames[static_cast<std::size_t>(frame)]) {
        compose_layer out;
        if (const auto* l = std::get_if<svg_layer>(&layer)) {
            const auto f = files.find(l->file);
            if (f == files.end())
                throw std::runtime_error("sprite " + def.name + ": SVG " + l->file + " not read");
            out.svg = f->second;
            // nanosvg fits the picture into the box keeping its proportions; a zero side follows the other.
            out.w = l->w > 0 ? level_extent(static_cast<int>(std::lround(l->w)), scale) : 0;
            out.h = l->h > 0 ? level_extent(static_cast<int>(std::lround(l->h)), scale) : 0;
            out.x = round_px(l->x * scale);
            out.y = round_px(l->y * scale);
        } else {
            const auto& t = std::get<text_layer>(layer);
            out.typeset = typeset(def, t, scale, fonts);
            if (!out.typeset) continue;
            out.x = round_px(t.x * scale - out.typeset->w / 2.0);
            out.y = round_px(t.y * scale - out.typeset->h / 2.0);
        }
        job.layers.push_back(std::move(out));
    }
    return job;
}

namespace {

// A frame with nothing in it yet.
surface_ptr blank(const compose_job& job, Uint32 format) {
    surface_ptr out(SDL_CreateRGBSurfaceWithFormat(0, job.w, job.h, 32, format));
    if (!out) throw std::runtime_error("cannot compose sprite " + job.name + ": " + SDL_GetError());
    SDL_FillRect(out.get(), nullptr, 0);
    return out;
}

// What a picture laid over nothing leaves: itself, but with nothing of a clear pixel's colour.
void clear_transparent(SDL_Surface* s) {
    for (int y = 0; y < s->h; ++y) {
        auto* p = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) p[x] = p[x] >> 24 ? p[x] : 0;
    }
}

}  // namespace

surface_ptr compose(const compose_job& job, layer_cache& cache, Uint32 format) {
    // Only pictures the size of a grid's card or so are kept: many faces are composed at that size
    // together, and a large picture would hold memory for one face at a time.
    const auto kept = [](const compose_layer& l) {
        const long long side = std::max(l.w, l.h);
        return l.svg.shared && side * side <= layer_cache::largest_area;
    };
    surface_ptr out;
    auto layer = job.layers.begin();
    // A first picture that fills the frame exactly is the frame (a background, a card's own base): laid
    // over nothing it would only be copied.
    if (layer != job.layers.end() && layer->svg.text && !kept(*layer) && layer->x == 0 && layer->y == 0) {
        surface_ptr first = rasterise_svg(layer->svg, layer->w, layer->h, format);
        ++layer;
        if (first->w == job.w && first->h == job.h) {
            out = std::move(first);
            clear_transparent(out.get());
        } else {
            out = blank(job, format);
            over(out.get(), first.get(), 0, 0);
        }
    } else {
        out = blank(job, format);
    }
    for (; layer != job.layers.end(); ++layer) {
        const compose_layer& l = *layer;
        if (!l.svg.text) {
            over(out.get(), l.typeset.get(), l.x, l.y);
            continue;
        }
        if (!kept(l)) {
            over(out.get(), rasterise_svg(l.svg, l.w, l.h, format).get(), l.x, l.y);
            continue;
        }
        auto picture = cache.find(l.svg.path, l.w, l.h);
        if (!picture) {
            picture =
                std::shared_ptr<SDL_Surface>(rasterise_svg(l.svg, l.w, l.h, format).release(), SDL_FreeSurface);
            cache.keep(l.svg.path, l.w, l.h, picture);
        }
        over(out.get(), picture.get(), l.x, l.y);
    }
    fill_short_edge(out.get());
    return out;
}

ready_level compose_level(const compose_job& job, layer_cache& cache, bool for_software_canvas) {
    ready_level r;
    r.pixels = compose(job, cache, for_software_canvas ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32);
    r.opaque = is_opaque(r.pixels.get());
    return r;
}

}  // namespace platform::sdl::detail
