// Glyphs and filled rectangles blended straight into a surface of our own (the software canvas, a render
// target's pixels), as SDL's renderer would blend them: a scalar loop, or sixteen pixels at a time.
//
//   blending glyphs
//   filling a rectangle of a surface
#include "pixel_math.hpp"
#include "sdl_internal.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace platform::sdl::detail {

// ==== blending glyphs ============================================================================

namespace {

// Coverage a of one colour over an ARGB pixel, as SDL_BLENDMODE_BLEND does: each channel becomes
// colour * a + dst * (1 - a), alpha counting as a channel whose colour is 255. With a = 0 the pixel comes
// out exactly as it went in.
inline void blend_pixel(Uint32& d, unsigned a, SDL_Color col);

// The same into a render target, as SDL's triangle blit draws a glyph's quad there: the colour
// premultiplied by a and summed over d * (255 - a), each division by 255 rounded down.
inline void blend_pixel_down(Uint32& d, unsigned a, SDL_Color col) {
    const unsigned ia = 255 - a;
    const Uint32 p = d;
    d = (a + div255_down((p >> 24) * ia)) << 24 |
        (div255_down(col.r * a) + div255_down(((p >> 16) & 255) * ia)) << 16 |
        (div255_down(col.g * a) + div255_down(((p >> 8) & 255) * ia)) << 8 |
        (div255_down(col.b * a) + div255_down((p & 255) * ia));
}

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
struct blend_job {
    Uint8* row;        // first pixel row of the glyph on the surface, at its first column
    int pitch;         // bytes from one surface row to the next
    const Uint8* cov;  // first coverage byte of the glyph in its page
    int cov_pitch;
    int w, h;  // the glyph's part inside the clip
    int room;  // pixels from the first column to the surface's right edge
    SDL_Color col;
};

#ifdef TAROT_PIXEL_SIMD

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

// The blend of four pixels (16 channel bytes) with the coverage of each channel.
template <bool down>
TAROT_AVX2 inline __m256i over_avx2(__m256i src, __m128i px, __m128i a) {
    const __m256i p = _mm256_cvtepu8_epi16(px), c = _mm256_cvtepu8_epi16(a);
    const __m256i ic = _mm256_sub_epi16(_mm256_set1_epi16(255), c);
    if constexpr (down)
        return _mm256_add_epi16(div255_down_avx2(_mm256_mullo_epi16(src, c)),
                                div255_down_avx2(_mm256_mullo_epi16(p, ic)));
    return div255_avx2(_mm256_add_epi16(_mm256_mullo_epi16(src, c), _mm256_mullo_epi16(p, ic)));
}

// down: SDL's rule for render targets (see blend_pixel_down).
template <bool down>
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
                const __m256i cm = _mm256_mullo_epi16(_mm256_cvtepu8_epi16(c16), mod);
                const __m256i m = down ? div255_down_avx2(cm) : div255_avx2(cm);
                c16 = _mm_packus_epi16(_mm256_castsi256_si128(m), _mm256_extracti128_si256(m, 1));
            }
            const __m128i c8lo = _mm_unpacklo_epi8(c16, c16), c8hi = _mm_unpackhi_epi8(c16, c16);
            const __m128i a[4] = {_mm_unpacklo_epi16(c8lo, c8lo), _mm_unpackhi_epi16(c8lo, c8lo),
                                  _mm_unpacklo_epi16(c8hi, c8hi), _mm_unpackhi_epi16(c8hi, c8hi)};
            for (int k = 0; k < 2; ++k) {
                const __m256i px = _mm256_loadu_si256(dp + k);
                const __m256i o0 = over_avx2<down>(src, _mm256_castsi256_si128(px), a[2 * k]);
                const __m256i o1 = over_avx2<down>(src, _mm256_extracti128_si256(px, 1), a[2 * k + 1]);
                // packus works within 128-bit halves: put the four 64-bit quarters back in order.
                _mm256_storeu_si256(dp + k, _mm256_permute4x64_epi64(_mm256_packus_epi16(o0, o1), 0xD8));
            }
        }
        for (; i < j.w; ++i)
            if (!cov[i])
                continue;
            else if (down)
                blend_pixel_down(d[i], modulate ? div255_down(cov[i] * col.a) : cov[i], col);
            else
                blend_pixel(d[i], modulate ? div255(cov[i] * col.a) : cov[i], col);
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

#endif

using blend_fn = void (*)(const blend_job&);
#ifdef TAROT_PIXEL_SIMD
blend_fn pick_blend() { return __builtin_cpu_supports("avx2") ? blend_glyph_avx2<false> : blend_glyph_sse2; }
#endif

void blend_glyph_down_scalar(const blend_job& j) {
    for (int r = 0; r < j.h; ++r) {
        auto* d = reinterpret_cast<Uint32*>(j.row + r * j.pitch);
        const Uint8* cov = j.cov + r * j.cov_pitch;
        for (int i = 0; i < j.w; ++i)
            if (cov[i]) blend_pixel_down(d[i], j.col.a == 255 ? cov[i] : div255_down(cov[i] * j.col.a), j.col);
    }
}

// SDL's rule for render targets: AVX2, or a scalar loop.
blend_fn pick_blend_down() {
#ifdef TAROT_PIXEL_SIMD
    if (__builtin_cpu_supports("avx2")) return blend_glyph_avx2<true>;
#endif
    return blend_glyph_down_scalar;
}

}  // namespace

void font_atlas::blend_into(SDL_Surface* dst, double x, double y, std::string_view utf8, SDL_Color col,
                            font_atlas& pens, double scale, glyph_rule rule) {
    const int oy = static_cast<int>(std::floor(line_top(y, pens, scale) + 0.5));
    if (!col.a) return;
    const SDL_Rect clip = dst->clip_rect;
    static const blend_fn blend_down = pick_blend_down();
#ifdef TAROT_PIXEL_SIMD
    static const blend_fn blend_canvas = pick_blend();
    const blend_fn blend_glyph = rule == glyph_rule::target ? blend_down : blend_canvas;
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
        const blend_job job{row, dst->pitch, cov, page_side_, x1 - x0, y1 - y0, dst->w - x0, col};
        if (rule == glyph_rule::target) {
            blend_down(job);
            continue;
        }
#ifdef TAROT_PIXEL_SIMD
        // Up to the surface's own edge: pixels past the clip are written back as they were.
        blend_glyph(job);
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
#ifdef TAROT_PIXEL_SIMD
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
    in_bands(clip.h, static_cast<long long>(clip.w) * clip.h, [&](int first, int end) {
        for (int row = clip.y + first; row < clip.y + end; ++row) {
            Uint8* d = static_cast<Uint8*>(dst->pixels) + row * dst->pitch + clip.x * 4;
            const Uint8* s = static_cast<const Uint8*>(src->pixels) + (row - y) * src->pitch + (clip.x - x) * 4;
            std::memcpy(d, s, static_cast<std::size_t>(clip.w) * 4);
            fill_rows(d, dst->pitch, clip.w, 1, dst->w - clip.x, veil);
        }
    });
}

}  // namespace platform::sdl::detail
