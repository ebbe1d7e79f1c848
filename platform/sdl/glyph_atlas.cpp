// The glyph atlas of one font: every glyph is rasterised once, white, into a shelf-packed page texture.
// A string becomes one batch of quads per page, coloured through the vertex colours; or, onto a surface of
// our own, its glyphs are blended straight from the pages' coverage. Pictures kept in memory (render
// targets) are blended onto such a surface with the same machinery.
//
//   metrics and rasterising
//   quads
//   blending into a surface
//   filling a rectangle of a surface
//   blending a picture into a surface
#include "sdl_internal.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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
// coverage, and only strings drawn into render targets need the textures.
SDL_Texture* font_atlas::texture(page& p) {
    if (p.tex) return p.tex;
    p.tex =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, page_side_, page_side_);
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

// ==== quads ======================================================================================

// This size's own line top for a line whose logical top is at y / scale: the baseline lies at scale times
// the logical ascent below it, whatever this size's ascent is rounded to.
double font_atlas::line_top(double y, const font_atlas& pens, double scale) const {
    return y + pens.ascent_ * scale - ascent_;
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

// ==== blending into a surface ====================================================================

namespace {

// x / 255, rounded, for x up to 255 * 255.
inline unsigned div255(unsigned x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Coverage a of one colour over an ARGB pixel, as SDL_BLENDMODE_BLEND does: each channel becomes
// colour * a + dst * (1 - a), alpha counting as a channel whose colour is 255. With a = 0 the pixel comes
// out exactly as it went in.
inline void blend_pixel(Uint32& d, unsigned a, SDL_Color col) {
    const unsigned ia = 255 - a;
    const Uint32 p = d;
    d = div255(255 * a + (p >> 24) * ia) << 24 | div255(col.r * a + ((p >> 16) & 255) * ia) << 16 |
        div255(col.g * a + ((p >> 8) & 255) * ia) << 8 | div255(col.b * a + (p & 255) * ia);
}

// The same sixteen pixels of a glyph row at a time, in 16-bit lanes: a scalar loop spends a dozen cycles on
// every pixel, and a screen of text is tens of thousands of glyph rows. Past the glyph's width the coverage
// bytes are read but masked to zero, so those pixels are written back as they were. AVX2 is taken when the
// processor has it; every x86-64 has SSE2.
#if defined(__x86_64__)
#define TAROT_GLYPH_SIMD 1

struct blend_job {
    Uint8* row;        // first pixel row of the glyph on the surface, at its first column
    int pitch;         // bytes from one surface row to the next
    const Uint8* cov;  // first coverage byte of the glyph in its page
    int cov_pitch;
    int w, h;  // the glyph's part inside the clip
    int room;  // pixels from the first column to the surface's right edge
    SDL_Color col;
};

// c16 with only its first `count` bytes kept.
inline __m128i first_bytes(__m128i c16, int count) {
    if (count >= 16) return c16;
    const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    return _mm_and_si128(c16, _mm_cmplt_epi8(index, _mm_set1_epi8(static_cast<char>(count))));
}

void blend_glyph_sse2(const blend_job& j) {
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255), half = _mm_set1_epi16(128);
    const __m128i m257 = _mm_set1_epi16(257), ones = _mm_set1_epi8(-1);
    const SDL_Color col = j.col;
    const __m128i src = _mm_setr_epi16(col.b, col.g, col.r, 255, col.b, col.g, col.r, 255);
    const __m128i mod = _mm_set1_epi16(static_cast<short>(col.a));
    const __m128i solid = _mm_set1_epi32(static_cast<int>(0xFF000000u | static_cast<Uint32>(col.r) << 16 |
                                                          static_cast<Uint32>(col.g) << 8 | col.b));
    const bool modulate = col.a != 255;
    const auto div = [&](__m128i x) { return _mm_mulhi_epu16(_mm_add_epi16(x, half), m257); };  // == div255
    const auto over = [&](__m128i px, __m128i a) {
        return div(_mm_add_epi16(_mm_mullo_epi16(src, a), _mm_mullo_epi16(px, _mm_sub_epi16(full, a))));
    };
    for (int r = 0; r < j.h; ++r) {
        auto* d = reinterpret_cast<Uint32*>(j.row + r * j.pitch);
        const Uint8* cov = j.cov + r * j.cov_pitch;
        int i = 0;
        for (; i < j.w && i + 16 <= j.room; i += 16) {
            __m128i c16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cov + i));
            c16 = first_bytes(c16, j.w - i);
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(c16, zero)) == 0xFFFF) continue;
            auto* dp = reinterpret_cast<__m128i*>(d + i);
            if (!modulate && _mm_movemask_epi8(_mm_cmpeq_epi8(c16, ones)) == 0xFFFF) {
                for (int k = 0; k < 4; ++k) _mm_storeu_si128(dp + k, solid);
                continue;
            }
            if (modulate)
                c16 = _mm_packus_epi16(div(_mm_mullo_epi16(_mm_unpacklo_epi8(c16, zero), mod)),
                                       div(_mm_mullo_epi16(_mm_unpackhi_epi8(c16, zero), mod)));
            const __m128i c8[2] = {_mm_unpacklo_epi8(c16, c16), _mm_unpackhi_epi8(c16, c16)};
            for (int k = 0; k < 4; ++k) {
                // Each coverage byte four times, once per channel of its pixel.
                const __m128i a = (k & 1) ? _mm_unpackhi_epi16(c8[k >> 1], c8[k >> 1])
                                          : _mm_unpacklo_epi16(c8[k >> 1], c8[k >> 1]);
                const __m128i px = _mm_loadu_si128(dp + k);
                const __m128i lo = over(_mm_unpacklo_epi8(px, zero), _mm_unpacklo_epi8(a, zero));
                const __m128i hi = over(_mm_unpackhi_epi8(px, zero), _mm_unpackhi_epi8(a, zero));
                _mm_storeu_si128(dp + k, _mm_packus_epi16(lo, hi));
            }
        }
        for (; i < j.w; ++i)
            if (cov[i]) blend_pixel(d[i], modulate ? div255(cov[i] * col.a) : cov[i], col);
    }
}

#define TAROT_AVX2 __attribute__((target("avx2")))
// div255 of every lane, and the blend of four pixels (16 channel bytes) with the coverage of each channel.
TAROT_AVX2 inline __m256i div255_avx2(__m256i x) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}
TAROT_AVX2 inline __m256i over_avx2(__m256i src, __m128i px, __m128i a) {
    const __m256i p = _mm256_cvtepu8_epi16(px), c = _mm256_cvtepu8_epi16(a);
    const __m256i ic = _mm256_sub_epi16(_mm256_set1_epi16(255), c);
    return div255_avx2(_mm256_add_epi16(_mm256_mullo_epi16(src, c), _mm256_mullo_epi16(p, ic)));
}

TAROT_AVX2 void blend_glyph_avx2(const blend_job& j) {
    const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi8(-1);
    const SDL_Color col = j.col;
    const short b = col.b, g = col.g, rr = col.r;
    const __m256i src = _mm256_setr_epi16(b, g, rr, 255, b, g, rr, 255, b, g, rr, 255, b, g, rr, 255);
    const __m256i mod = _mm256_set1_epi16(static_cast<short>(col.a));
    const __m256i solid = _mm256_set1_epi32(static_cast<int>(0xFF000000u | static_cast<Uint32>(col.r) << 16 |
                                                             static_cast<Uint32>(col.g) << 8 | col.b));
    const bool modulate = col.a != 255;
    for (int r = 0; r < j.h; ++r) {
        auto* d = reinterpret_cast<Uint32*>(j.row + r * j.pitch);
        const Uint8* cov = j.cov + r * j.cov_pitch;
        int i = 0;
        for (; i < j.w && i + 16 <= j.room; i += 16) {
            __m128i c16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cov + i));
            c16 = first_bytes(c16, j.w - i);
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(c16, zero)) == 0xFFFF) continue;
            auto* dp = reinterpret_cast<__m256i*>(d + i);
            if (!modulate && _mm_movemask_epi8(_mm_cmpeq_epi8(c16, ones)) == 0xFFFF) {
                _mm256_storeu_si256(dp, solid);
                _mm256_storeu_si256(dp + 1, solid);
                continue;
            }
            if (modulate) {
                const __m256i m = div255_avx2(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(c16), mod));
                c16 = _mm_packus_epi16(_mm256_castsi256_si128(m), _mm256_extracti128_si256(m, 1));
            }
            const __m128i c8lo = _mm_unpacklo_epi8(c16, c16), c8hi = _mm_unpackhi_epi8(c16, c16);
            const __m128i a[4] = {_mm_unpacklo_epi16(c8lo, c8lo), _mm_unpackhi_epi16(c8lo, c8lo),
                                  _mm_unpacklo_epi16(c8hi, c8hi), _mm_unpackhi_epi16(c8hi, c8hi)};
            for (int k = 0; k < 2; ++k) {
                const __m256i px = _mm256_loadu_si256(dp + k);
                const __m256i o0 = over_avx2(src, _mm256_castsi256_si128(px), a[2 * k]);
                const __m256i o1 = over_avx2(src, _mm256_extracti128_si256(px, 1), a[2 * k + 1]);
                // packus works within 128-bit halves: put the four 64-bit quarters back in order.
                _mm256_storeu_si256(dp + k, _mm256_permute4x64_epi64(_mm256_packus_epi16(o0, o1), 0xD8));
            }
        }
        for (; i < j.w; ++i)
            if (cov[i]) blend_pixel(d[i], modulate ? div255(cov[i] * col.a) : cov[i], col);
    }
}
// Four pixels under a veil: div255(colour * a + pixel * (255 - a)) per channel, `add` holding colour * a + 128.
TAROT_AVX2 inline __m256i veil_four(__m128i px, __m256i keep, __m256i add) {
    const __m256i p = _mm256_mullo_epi16(_mm256_cvtepu8_epi16(px), keep);
    return _mm256_mulhi_epu16(_mm256_add_epi16(p, add), _mm256_set1_epi16(257));
}

// Full coverage, as a filled rectangle has it: blend_glyph_avx2's sums without a coverage to read, eight
// pixels at a time.
TAROT_AVX2 void fill_rows_avx2(Uint8* row, int pitch, int n, int rows, SDL_Color col) {
    const short a = col.a, ia = static_cast<short>(255 - col.a);
    const auto k = [&](int c) { return static_cast<short>(c * a + 128); };
    const __m256i add =
        _mm256_setr_epi16(k(col.b), k(col.g), k(col.r), k(255), k(col.b), k(col.g), k(col.r), k(255), k(col.b),
                          k(col.g), k(col.r), k(255), k(col.b), k(col.g), k(col.r), k(255));
    const __m256i keep = _mm256_set1_epi16(ia);
    for (int r = 0; r < rows; ++r, row += pitch) {
        auto* d = reinterpret_cast<Uint32*>(row);
        int i = 0;
        for (; i + 8 <= n; i += 8) {
            const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
            const __m256i lo = veil_four(_mm256_castsi256_si128(px), keep, add);
            const __m256i hi = veil_four(_mm256_extracti128_si256(px, 1), keep, add);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                                _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xD8));
        }
        for (; i < n; ++i) blend_pixel(d[i], col.a, col);
    }
}
#undef TAROT_AVX2

using blend_fn = void (*)(const blend_job&);
blend_fn pick_blend() { return __builtin_cpu_supports("avx2") ? blend_glyph_avx2 : blend_glyph_sse2; }
#endif

// Surface pixels and a picture's premultiplied pixels over them, row by row and run by run.
struct picture_job {
    Uint8* pixels;  // the surface's first row
    int pitch;
    const std::size_t* rows;  // as in sparse_picture
    const picture_run* runs;
    const Uint32* px;
    long long x, y;            // the picture's corner on the surface
    long long y0, y1, l0, l1;  // the surface's rows and columns to draw into, inside its clip
    long long width;           // the surface's
    unsigned alpha;
};

// d * ia / 255 in one multiply, as the SIMD lanes do it: (d * 257) * (ia * 256 / 255) / 65536, rounded
// down, exact at ia = 0 and 255. Every path computes it so, so that no processor draws differently.
inline unsigned fade(unsigned d, unsigned ia) { return (d * 257 * (ia + (ia >> 7))) >> 16; }

// Premultiplied s, scaled by mod, over d: each channel becomes s + d * (1 - alpha of s). SDL's blit
// premultiplies its source and then sums the same way.
inline void blend_premultiplied(Uint32& d, Uint32 s, unsigned mod) {
    if (mod != 255)
        s = div255((s >> 24) * mod) << 24 | div255(((s >> 16) & 255) * mod) << 16 |
            div255(((s >> 8) & 255) * mod) << 8 | div255((s & 255) * mod);
    const unsigned ia = 255 - (s >> 24);
    if (ia == 255) return;
    const Uint32 p = d;
    d = ((s >> 24) + fade(p >> 24, ia)) << 24 | (((s >> 16) & 255) + fade((p >> 16) & 255, ia)) << 16 |
        (((s >> 8) & 255) + fade((p >> 8) & 255, ia)) << 8 | ((s & 255) + fade(p & 255, ia));
}

// The rows of runs of a job: for each run's part inside the columns to draw, `part(d, s, n, room)` with room
// the pixels from d to the surface row's end.
#define TAROT_EACH_RUN(j, part)                                                                                   \
    for (long long py = (j).y0; py < (j).y1; ++py) {                                                              \
        auto* row = reinterpret_cast<Uint32*>((j).pixels + py * (j).pitch);                                       \
        const auto ry = static_cast<std::size_t>(py - (j).y);                                                     \
        for (std::size_t k = (j).rows[ry]; k < (j).rows[ry + 1]; ++k) {                                           \
            const picture_run& r = (j).runs[k];                                                                   \
            const long long l = std::max((j).x + r.x, (j).l0), e = std::min((j).x + r.x + r.n, (j).l1);           \
            if (l < e)                                                                                            \
                part(row + l, (j).px + r.at + static_cast<std::size_t>(l - (j).x - r.x), static_cast<int>(e - l), \
                     static_cast<int>((j).width - l));                                                            \
        }                                                                                                         \
    }

inline void blend_run_scalar(Uint32* d, const Uint32* s, int n, unsigned mod) {
    for (int i = 0; i < n; ++i) blend_premultiplied(d[i], s[i], mod);
}

[[maybe_unused]] void blend_picture_scalar(const picture_job& j) {
    const auto part = [&](Uint32* d, const Uint32* s, int n, int) { blend_run_scalar(d, s, n, j.alpha); };
    TAROT_EACH_RUN(j, part)
}

// Blocks of pixels at a time; a block that is all transparent, as most of a text's picture is, costs one
// test. A run's last block is taken whole with the picture's pixels past the run zeroed, which leaves those
// surface pixels as they were; only at the surface row's very end is it done pixel by pixel.
#if defined(TAROT_GLYPH_SIMD)
// Four pixels: premultiplied s over d, s first scaled by mod when M.
template <bool M>
inline __m128i over4_sse2(__m128i s, __m128i d, __m128i mod) {
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128), m257 = _mm_set1_epi16(257);
    const auto div = [&](__m128i x) { return _mm_mulhi_epu16(_mm_add_epi16(x, half), m257); };
    if constexpr (M)
        s = _mm_packus_epi16(div(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), mod)),
                             div(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), mod)));
    // 255 - alpha in every channel's 16-bit lane, then as fade() takes it.
    __m128i ia = _mm_xor_si128(_mm_srli_epi32(s, 24), _mm_set1_epi32(255));
    ia = _mm_add_epi16(ia, _mm_srli_epi16(ia, 7));
    ia = _mm_or_si128(ia, _mm_slli_epi32(ia, 16));
    const __m128i lo = _mm_unpacklo_epi32(ia, ia), hi = _mm_unpackhi_epi32(ia, ia);
    const __m128i dl = _mm_mulhi_epu16(_mm_unpacklo_epi8(d, d), lo);
    const __m128i dh = _mm_mulhi_epu16(_mm_unpackhi_epi8(d, d), hi);
    return _mm_adds_epu8(s, _mm_packus_epi16(dl, dh));
}

template <bool M>
void blend_picture_sse2(const picture_job& j) {
    const __m128i zero = _mm_setzero_si128(), mod = _mm_set1_epi16(static_cast<short>(j.alpha));
    const __m128i index = _mm_setr_epi32(0, 1, 2, 3);
    const auto part = [&](Uint32* d, const Uint32* s, int n, int room) {
        for (int i = 0; i < n; i += 4) {
            __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            if (n - i < 4) {
                if (room - i < 4) return blend_run_scalar(d + i, s + i, n - i, j.alpha);
                sp = _mm_and_si128(sp, _mm_cmplt_epi32(index, _mm_set1_epi32(n - i)));
            }
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(sp, zero)) == 0xFFFF) continue;
            auto* dp = reinterpret_cast<__m128i*>(d + i);
            _mm_storeu_si128(dp, over4_sse2<M>(sp, _mm_loadu_si128(dp), mod));
        }
    };
    TAROT_EACH_RUN(j, part)
}

#define TAROT_AVX2 __attribute__((target("avx2")))
// Eight pixels: as over4_sse2. Unpacking and packing both work within 128-bit halves, so the order holds.
template <bool M>
TAROT_AVX2 inline __m256i over8_avx2(__m256i s, __m256i d, __m256i mod) {
    const __m256i zero = _mm256_setzero_si256();
    if constexpr (M)
        s = _mm256_packus_epi16(div255_avx2(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), mod)),
                                div255_avx2(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), mod)));
    const __m256i alpha = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3, 3, 7,
                                           7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
    const __m256i ia = _mm256_xor_si256(_mm256_shuffle_epi8(s, alpha), _mm256_set1_epi8(-1));  // 255 - alpha
    // d * ia / 255 as fade() computes it.
    __m256i il = _mm256_unpacklo_epi8(ia, zero), ih = _mm256_unpackhi_epi8(ia, zero);
    il = _mm256_add_epi16(il, _mm256_srli_epi16(il, 7));
    ih = _mm256_add_epi16(ih, _mm256_srli_epi16(ih, 7));
    const __m256i lo = _mm256_mulhi_epu16(_mm256_unpacklo_epi8(d, d), il);
    const __m256i hi = _mm256_mulhi_epu16(_mm256_unpackhi_epi8(d, d), ih);
    return _mm256_adds_epu8(s, _mm256_packus_epi16(lo, hi));
}

template <bool M>
TAROT_AVX2 void blend_picture_avx2(const picture_job& j) {
    const __m256i mod = _mm256_set1_epi16(static_cast<short>(j.alpha));
    const __m256i index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (long long py = j.y0; py < j.y1; ++py) {
        auto* row = reinterpret_cast<Uint32*>(j.pixels + py * j.pitch);
        const auto ry = static_cast<std::size_t>(py - j.y);
        for (std::size_t k = j.rows[ry]; k < j.rows[ry + 1]; ++k) {
            const picture_run& r = j.runs[k];
            const long long l = std::max(j.x + r.x, j.l0), e = std::min(j.x + r.x + r.n, j.l1);
            if (l >= e) continue;
            Uint32* d = row + l;
            const Uint32* s = j.px + r.at + static_cast<std::size_t>(l - j.x - r.x);
            const int n = static_cast<int>(e - l), room = static_cast<int>(j.width - l);
            for (int i = 0; i < n; i += 8) {
                __m256i sp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
                if (n - i < 8) {
                    if (room - i < 8) {
                        blend_run_scalar(d + i, s + i, n - i, j.alpha);
                        break;
                    }
                    sp = _mm256_and_si256(sp, _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), index));
                }
                if (_mm256_testz_si256(sp, sp)) continue;
                auto* dp = reinterpret_cast<__m256i*>(d + i);
                _mm256_storeu_si256(dp, over8_avx2<M>(sp, _mm256_loadu_si256(dp), mod));
            }
        }
    }
}
#undef TAROT_AVX2
#endif
#undef TAROT_EACH_RUN

using picture_fn = void (*)(const picture_job&);
picture_fn pick_picture(bool modulate) {
#if defined(TAROT_GLYPH_SIMD)
    if (__builtin_cpu_supports("avx2")) return modulate ? blend_picture_avx2<true> : blend_picture_avx2<false>;
    return modulate ? blend_picture_sse2<true> : blend_picture_sse2<false>;
#else
    (void)modulate;
    return blend_picture_scalar;
#endif
}

}  // namespace

void font_atlas::blend_into(SDL_Surface* dst, double x, double y, std::string_view utf8, SDL_Color col,
                            font_atlas& pens, double scale) {
    const int oy = static_cast<int>(std::floor(line_top(y, pens, scale) + 0.5));
    if (!col.a) return;
    const SDL_Rect clip = dst->clip_rect;
#ifdef TAROT_GLYPH_SIMD
    static const blend_fn blend_glyph = pick_blend();
#endif
    double pen = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = next_code_point(utf8, i);
        const glyph& g = rasterised(cp);
        const int gx = static_cast<int>(std::floor(x + pen * scale + 0.5)) + g.dx, gy = oy + g.dy;
        pen += pens.advance(cp);
        if (g.page < 0) continue;
        const int x0 = std::max(gx, clip.x), x1 = std::min(gx + g.w, clip.x + clip.w);
        const int y0 = std::max(gy, clip.y), y1 = std::min(gy + g.h, clip.y + clip.h);
        if (x0 >= x1 || y0 >= y1) continue;
        const Uint8* cov = pages_[static_cast<std::size_t>(g.page)].coverage.data() +
                           static_cast<std::size_t>(g.sy + y0 - gy) * page_side_ + (g.sx + x0 - gx);
        Uint8* row = static_cast<Uint8*>(dst->pixels) + y0 * dst->pitch + x0 * 4;
#ifdef TAROT_GLYPH_SIMD
        // Up to the surface's own edge: pixels past the clip are written back as they were.
        blend_glyph(blend_job{row, dst->pitch, cov, page_side_, x1 - x0, y1 - y0, dst->w - x0, col});
#else
        for (int r = y0; r < y1; ++r, cov += page_side_, row += dst->pitch) {
            auto* d = reinterpret_cast<Uint32*>(row);
            for (int k = 0; k < x1 - x0; ++k)
                if (cov[k]) blend_pixel(d[k], col.a == 255 ? cov[k] : div255(cov[k] * col.a), col);
        }
#endif
    }
}

// ==== filling a rectangle of a surface ===========================================================

namespace {

// Rows of `n` pixels from `row` on, `rows` of them, blended with one colour at full coverage.
void fill_rows(Uint8* row, int pitch, int n, int rows, int room, SDL_Color col) {
    // One row of full coverage read again for every row: 16 bytes of slack, as a glyph page has.
    static thread_local std::vector<Uint8> full;
    if (full.size() < static_cast<std::size_t>(n) + 16) full.assign(static_cast<std::size_t>(n) + 16, 255);
#ifdef TAROT_GLYPH_SIMD
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return fill_rows_avx2(row, pitch, n, rows, col);
    static const blend_fn blend_glyph = pick_blend();
    blend_glyph(blend_job{row, pitch, full.data(), 0, n, rows, room, col});
#else
    (void)room;
    for (int r = 0; r < rows; ++r, row += pitch) {
        auto* d = reinterpret_cast<Uint32*>(row);
        for (int k = 0; k < n; ++k) blend_pixel(d[k], col.a, col);
    }
#endif
}

}  // namespace

void blend_fill(SDL_Surface* dst, int x0, int y0, int x1, int y1, SDL_Color col) {
    const SDL_Rect clip = dst->clip_rect;
    x0 = std::max(x0, clip.x), x1 = std::min(x1, clip.x + clip.w);
    y0 = std::max(y0, clip.y), y1 = std::min(y1, clip.y + clip.h);
    if (x0 >= x1 || y0 >= y1 || !col.a) return;
    fill_rows(static_cast<Uint8*>(dst->pixels) + y0 * dst->pitch + x0 * 4, dst->pitch, x1 - x0, y1 - y0,
              dst->w - x0, col);
}

// Row by row, so that each row is veiled while its copy is still in the cache.
void copy_under_veil(SDL_Surface* dst, const SDL_Surface* src, int x, int y, SDL_Color veil) {
    const SDL_Rect clip = dst->clip_rect;
    for (int row = clip.y; row < clip.y + clip.h; ++row) {
        Uint8* d = static_cast<Uint8*>(dst->pixels) + row * dst->pitch + clip.x * 4;
        const Uint8* s = static_cast<const Uint8*>(src->pixels) + (row - y) * src->pitch + (clip.x - x) * 4;
        std::memcpy(d, s, static_cast<std::size_t>(clip.w) * 4);
        fill_rows(d, dst->pitch, clip.w, 1, dst->w - clip.x, veil);
    }
}

// ==== blending a picture into a surface ==========================================================

void sparse_picture::assign(const Uint32* argb, int w, int h, int pitch) {
    // Transparent pixels between two runs are cheaper to skip inside one run than to start another for.
    constexpr int gap = 16;
    w_ = std::max(w, 0);
    h_ = std::max(h, 0);
    rows_.assign(1, 0);
    rows_.reserve(static_cast<std::size_t>(h_) + 1);
    runs_.clear();
    px_.clear();
    for (int y = 0; y < h_; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(reinterpret_cast<const Uint8*>(argb) +
                                                          static_cast<std::ptrdiff_t>(y) * pitch);
        int x = 0;
        while (true) {
            while (x < w_ && !(row[x] >> 24)) ++x;
            if (x == w_) break;
            int last = x;
            for (int k = x + 1; k < w_ && k - last <= gap; ++k)
                if (row[k] >> 24) last = k;
            runs_.push_back(picture_run{x, last + 1 - x, px_.size()});
            for (int k = x; k <= last; ++k) {
                const Uint32 p = row[k], a = p >> 24;
                px_.push_back(a << 24 | div255(((p >> 16) & 255) * a) << 16 | div255(((p >> 8) & 255) * a) << 8 |
                              div255((p & 255) * a));
            }
            x = last + 1;
        }
        rows_.push_back(runs_.size());
    }
    px_.resize(px_.size() + 8, 0);  // the last run's last block is read whole
}

void sparse_picture::blend_into(SDL_Surface* dst, long long x, long long y, Uint8 alpha) const {
    static const picture_fn blend[2] = {pick_picture(false), pick_picture(true)};
    if (!alpha || rows_.size() != static_cast<std::size_t>(h_) + 1) return;
    const SDL_Rect clip = dst->clip_rect;
    picture_job j{static_cast<Uint8*>(dst->pixels),
                  dst->pitch,
                  rows_.data(),
                  runs_.data(),
                  px_.data(),
                  x,
                  y,
                  std::max<long long>(y, clip.y),
                  std::min<long long>(y + h_, static_cast<long long>(clip.y) + clip.h),
                  clip.x,
                  static_cast<long long>(clip.x) + clip.w,
                  dst->w,
                  alpha};
    if (j.y0 < j.y1) blend[alpha != 255](j);
}

}  // namespace platform::sdl::detail
