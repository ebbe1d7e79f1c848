// The glyph atlas of one font: every glyph is rasterised once, white, into a shelf-packed page texture.
// A string becomes one batch of quads per page, coloured through the vertex colours; onto a surface of our
// own its glyphs are blended straight from the pages' coverage instead (see glyph_blend.cpp).
//
//   metrics and rasterising
//   quads
#include "sdl_internal.hpp"

#include <algorithm>
#include <cmath>

namespace platform::sdl::detail {

namespace {

constexpr int pad = 1;  // transparent gap around each glyph so no neighbour bleeds in when filtered

bool is_control(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }

// Bounds of the pixels with any coverage; false when there are none.
bool ink_box(const SDL_Surface* s, SDL_Rect& box) {
    int l = s->w, t = s->h, r = -1, b = -1;
    for (int y = 0; y < s->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            if (row[x] >> 24) {
                l = std::min(l, x);
                r = std::max(r, x);
                t = std::min(t, y);
                b = y;
            }
        }
    }
    if (r < 0) return false;
    box = SDL_Rect{l, t, r - l + 1, b - t + 1};
    return true;
}

}  // namespace

font_atlas::font_atlas(SDL_Renderer* renderer, TTF_Font* font, bool keep_coverage, TTF_Font* measure,
                       double measure_scale)
    : renderer_(renderer),
      font_(font),
      measure_(measure),
      measure_scale_(measure_scale),
      keep_coverage_(keep_coverage),
      height_(TTF_FontHeight(font)),
      ascent_(TTF_FontAscent(font)),
      flat_(flat_limit) {
    // Room for a dozen rows of glyphs on a page, within what the renderer can hold. Large pages of a large
    // scale would mostly stay empty, so they stop at 1024.
    while (page_side_ < height_ * 12 && page_side_ < 1024) page_side_ *= 2;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0)
        page_side_ = std::min({page_side_, info.max_texture_width, info.max_texture_height});
}

font_atlas::~font_atlas() {
    drop_textures();
    TTF_CloseFont(font_);
    if (measure_) TTF_CloseFont(measure_);
}

void font_atlas::drop_textures() {
    for (auto& p : pages_) SDL_DestroyTexture(p.tex);
    pages_.clear();
    for (auto& g : flat_) g.rasterised = false;
    for (auto& [cp, g] : others_) g.rasterised = false;
}

std::size_t font_atlas::bytes() const {
    const auto side = static_cast<std::size_t>(page_side_) * static_cast<std::size_t>(page_side_);
    std::size_t n = 0;
    for (const auto& p : pages_) n += p.coverage.size() + (p.tex ? side * 4 : 0);
    return n;
}

font_atlas::glyph& font_atlas::slot(char32_t cp) { return cp < flat_limit ? flat_[cp] : others_[cp]; }

font_atlas::glyph& font_atlas::measured(char32_t cp) {
    glyph& g = slot(cp);
    if (!g.measured) {
        g.measured = true;
        int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
        if (is_control(cp)) return g;
        if (measure_ && TTF_GlyphMetrics32(measure_, cp, &minx, &maxx, &miny, &maxy, &adv) == 0)
            g.advance = static_cast<float>(adv * measure_scale_);
        else if (TTF_GlyphMetrics32(font_, cp, &minx, &maxx, &miny, &maxy, &adv) == 0)
            g.advance = static_cast<float>(adv);
    }
    return g;
}

double font_atlas::width(std::string_view utf8) {
    double w = 0;
    for (std::size_t i = 0; i < utf8.size();) w += advance(next_code_point(utf8, i));
    return w;
}

bool font_atlas::place(int w, int h, int& page_index, int& x, int& y) {
    const int need_w = w + pad, need_h = h + pad;
    if (need_w + pad > page_side_ || need_h + pad > page_side_) return false;
    if (!pages_.empty()) {
        page& p = pages_.back();
        if (p.shelf_x + need_w + pad > page_side_) {  // next shelf
            p.shelf_y += p.shelf_h;
            p.shelf_x = 0;
            p.shelf_h = 0;
        }
        if (p.shelf_y + need_h + pad <= page_side_) {
            page_index = static_cast<int>(pages_.size()) - 1;
            x = p.shelf_x + pad;
            y = p.shelf_y + pad;
            p.shelf_x += need_w;
            p.shelf_h = std::max(p.shelf_h, need_h);
            return true;
        }
    }
    pages_.push_back(page{nullptr, need_w, 0, need_h, {}});
    page& p = pages_.back();
    if (keep_coverage_) {
        // The blend reads 16 at a time.
        p.coverage.assign(static_cast<std::size_t>(page_side_) * page_side_ + 16, 0);
    } else if (!texture(p)) {
        pages_.pop_back();
        return false;
    }
    page_index = static_cast<int>(pages_.size()) - 1;
    x = pad;
    y = pad;
    return true;
}

// The page's texture, made from its coverage when first needed: a software canvas takes glyphs from the
// coverage, and only strings drawn into render targets need the textures. Glyphs are white, so their
// ARGB8888 pixels are the same bytes in ABGR8888, the order OpenGL stores: Mesa takes such an upload as it
// is, where it reorders each pixel of an ARGB8888 one (a new page at 2x: 0.3 ms instead of 8).
SDL_Texture* font_atlas::texture(page& p) {
    if (p.tex) return p.tex;
    p.tex =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, page_side_, page_side_);
    if (!p.tex) return nullptr;
    std::vector<Uint32> px(static_cast<std::size_t>(page_side_) * page_side_, 0);
    if (!p.coverage.empty())  // glyphs are white, their coverage is their alpha
        for (std::size_t i = 0; i < px.size(); ++i)
            if (p.coverage[i]) px[i] = static_cast<Uint32>(p.coverage[i]) << 24 | 0xFFFFFFu;
    SDL_UpdateTexture(p.tex, nullptr, px.data(), page_side_ * 4);
    SDL_SetTextureBlendMode(p.tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(p.tex, SDL_ScaleModeNearest);  // drawn 1:1 on whole pixels
    return p.tex;
}

font_atlas::glyph& font_atlas::rasterised(char32_t cp) {
    glyph& g = measured(cp);
    if (g.rasterised) return g;
    g.rasterised = true;
    g.page = -1;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, adv = 0;
    if (is_control(cp) || TTF_GlyphMetrics32(font_, cp, &minx, &maxx, &miny, &maxy, &adv) != 0) return g;
    SDL_Surface* s = TTF_RenderGlyph32_Blended(font_, cp, SDL_Color{255, 255, 255, 255});
    shaped_ = true;
    if (!s) return g;  // blank glyphs (space) give no surface
    if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        if (!c) return g;
        s = c;
    }
    SDL_Rect box{};
    int page_index = 0, px = 0, py = 0;
    if (ink_box(s, box) && place(box.w, box.h, page_index, px, py)) {
        // SDL_ttf puts the pen at x = max(0, -minx) of a glyph's surface and the line top at
        // y = max(0, maxy - ascent), so the surface holds the whole ink however far it reaches out.
        g.dx = static_cast<std::int16_t>(box.x - std::max(0, -minx));
        g.dy = static_cast<std::int16_t>(box.y - std::max(0, maxy - ascent_));
        const SDL_Rect dst{px, py, box.w, box.h};
        const auto* src = static_cast<const Uint8*>(s->pixels) + box.y * s->pitch + box.x * 4;
        page& p = pages_[static_cast<std::size_t>(page_index)];
        if (p.tex) SDL_UpdateTexture(p.tex, &dst, src, s->pitch);
        if (keep_coverage_)
            for (int row = 0; row < box.h; ++row) {
                const auto* from = reinterpret_cast<const Uint32*>(src + row * s->pitch);
                Uint8* to = p.coverage.data() + static_cast<std::size_t>(py + row) * page_side_ + px;
                for (int col = 0; col < box.w; ++col) to[col] = static_cast<Uint8>(from[col] >> 24);
            }
        g.page = static_cast<std::int16_t>(page_index);
        g.sx = static_cast<std::uint16_t>(px);
        g.sy = static_cast<std::uint16_t>(py);
        g.w = static_cast<std::uint16_t>(box.w);
        g.h = static_cast<std::uint16_t>(box.h);
    }
    SDL_FreeSurface(s);
    return g;
}

void font_atlas::rasterise_line(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size();) rasterised(next_code_point(utf8, i));
}

// ==== quads ======================================================================================

// This size's own line top for a line whose logical top is at y / scale: the baseline lies at scale times
// the logical ascent below it, whatever this size's ascent is rounded to.
double font_atlas::line_top(double y, const font_atlas& pens, double scale) const {
    return y + pens.ascent_ * scale - ascent_;
}

bool font_atlas::prepare(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        const bool first = !shaped_;
        rasterised(next_code_point(utf8, i));
        if (first && shaped_ && i < utf8.size()) return false;
    }
    return true;
}

void font_atlas::draw(double x, double y, std::string_view utf8, SDL_Color col, font_atlas& pens, double scale) {
    // Whole pixels keep the 1:1 atlas texels sharp and every glyph of a string on the same grid.
    const auto oy = static_cast<float>(std::floor(line_top(y, pens, scale) + 0.5));
    const float inv = 1.0f / static_cast<float>(page_side_);
    for (auto& b : batch_) b.clear();
    double pen = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = next_code_point(utf8, i);
        const glyph& g = rasterised(cp);
        const double at = x + pen * scale;
        pen += pens.advance(cp);
        if (g.page >= 0) {
            if (batch_.size() < pages_.size()) batch_.resize(pages_.size());
            const float x0 = static_cast<float>(std::floor(at + 0.5)) + g.dx, y0 = oy + g.dy;
            const float x1 = x0 + g.w, y1 = y0 + g.h;
            const float u0 = g.sx * inv, v0 = g.sy * inv, u1 = (g.sx + g.w) * inv, v1 = (g.sy + g.h) * inv;
            auto& v = batch_[static_cast<std::size_t>(g.page)];
            v.push_back(SDL_Vertex{{x0, y0}, col, {u0, v0}});
            v.push_back(SDL_Vertex{{x1, y0}, col, {u1, v0}});
            v.push_back(SDL_Vertex{{x0, y1}, col, {u0, v1}});
            v.push_back(SDL_Vertex{{x1, y1}, col, {u1, v1}});
        }
    }
    for (std::size_t p = 0; p < batch_.size(); ++p) {
        const auto& v = batch_[p];
        if (v.empty()) continue;
        const std::size_t quads = v.size() / 4;
        while (indices_.size() < quads * 6) {
            const int b = static_cast<int>(indices_.size() / 6) * 4;
            // Both triangles share the diagonal from the top-left corner: only a quad laid out so is seen
            // by SDL's software renderer as a rectangle to blit; any other is rasterised as triangles,
            // several times slower.
            indices_.insert(indices_.end(), {b, b + 1, b + 3, b, b + 3, b + 2});
        }
        SDL_Texture* tex = texture(pages_[p]);
        if (!tex) continue;
        SDL_RenderGeometry(renderer_, tex, v.data(), static_cast<int>(v.size()), indices_.data(),
                           static_cast<int>(quads * 6));
    }
}

}  // namespace platform::sdl::detail
