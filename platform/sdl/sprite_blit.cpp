// A sprite's pixels blended 1:1 onto the software canvas, as SDL's software blit of an ARGB8888 texture
// with SDL_BLENDMODE_BLEND does, to the bit. Unmodulated, each colour channel becomes d + (s - d) * a / 256
// rounded down, alpha a + da * (255 - a) / 256, an opaque pixel is copied and a clear one left alone.
// Tinted or faded, SDL takes another loop: the source scaled by the modulation, premultiplied by its alpha
// and summed over d * (255 - a), every division by 255 rounded down. SDL does either one pixel at a time;
// four or eight at a time here (SSE2, or AVX2 where the processor has it), opaque and clear runs skipped.
// Mirrored pictures are SDL's exact mirrors, blended the same way.
#include "pixel_math.hpp"
#include "sdl_internal.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform::sdl::detail {

namespace {

inline Uint32 blend_one(Uint32 s, Uint32 d) {
    const Uint32 a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    Uint32 out = (a + (((d >> 24) * (255 - a)) >> 8)) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const Uint32 sc = (s >> shift) & 255, dc = (d >> shift) & 255;
        out |= ((dc * (256 - a) + sc * a) >> 8) << shift;
    }
    return out;
}

void blend_row_scalar(Uint32* d, const Uint32* s, int n) {
    for (int i = 0; i < n; ++i) d[i] = blend_one(s[i], d[i]);
}

// Lanes of a modulation: blue, green, red, alpha, as the pixel's bytes lie.
struct modulation {
    Uint32 lane[4];
};

inline Uint32 blend_one_modulated(Uint32 s, Uint32 d, const modulation& m) {
    Uint32 c[4];
    for (int k = 0; k < 4; ++k) c[k] = div255_down(((s >> (8 * k)) & 255) * m.lane[k]);
    const Uint32 a = c[3], ia = 255 - a;
    Uint32 out = (a + div255_down((d >> 24) * ia)) << 24;
    for (int k = 0; k < 3; ++k)
        out |= (div255_down(c[k] * a) + div255_down(((d >> (8 * k)) & 255) * ia)) << (8 * k);
    return out;
}

void blend_row_modulated_scalar(Uint32* d, const Uint32* s, int n, const modulation& m) {
    for (int i = 0; i < n; ++i) d[i] = blend_one_modulated(s[i], d[i], m);
}

#ifdef TAROT_PIXEL_SIMD
// Two pixels in 16-bit lanes (B G R A B G R A): (d * m1 + s * m2) / 256 + k, where the colour lanes take
// m1 = 256 - a, m2 = a, k = 0 and the alpha lane m1 = 255 - a, m2 = 0, k = a. Every sum stays under 65536.
inline __m128i blend_two(__m128i s, __m128i d, __m128i alpha_lane) {
    __m128i a = _mm_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3));
    a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128i m1 =
        _mm_sub_epi16(_mm_sub_epi16(_mm_set1_epi16(256), a), _mm_and_si128(alpha_lane, _mm_set1_epi16(1)));
    const __m128i m2 = _mm_andnot_si128(alpha_lane, a);
    const __m128i k = _mm_and_si128(alpha_lane, a);
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(d, m1), _mm_mullo_epi16(s, m2));
    return _mm_add_epi16(_mm_srli_epi16(sum, 8), k);
}

void blend_row_sse2(Uint32* d, const Uint32* s, int n) {
    const __m128i zero = _mm_setzero_si128(), amask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i alpha_lane = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i sa = _mm_and_si128(sp, amask);
        const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(sa, amask));
        if (opaque == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), sp);
            continue;
        }
        const int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(sa, zero));
        if (clear == 0xFFFF) continue;
        const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i lo = blend_two(_mm_unpacklo_epi8(sp, zero), _mm_unpacklo_epi8(dp, zero), alpha_lane);
        const __m128i hi = blend_two(_mm_unpackhi_epi8(sp, zero), _mm_unpackhi_epi8(dp, zero), alpha_lane);
        __m128i out = _mm_packus_epi16(lo, hi);
        // Opaque pixels are the source, clear ones the destination, as they are in SDL.
        const __m128i is_opaque = _mm_cmpeq_epi32(sa, amask), is_clear = _mm_cmpeq_epi32(sa, zero);
        out = _mm_or_si128(_mm_and_si128(is_opaque, sp), _mm_andnot_si128(is_opaque, out));
        out = _mm_or_si128(_mm_and_si128(is_clear, dp), _mm_andnot_si128(is_clear, out));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
    }
    blend_row_scalar(d + i, s + i, n - i);
}

// blend_two on four pixels: the same sums in the same 16-bit lanes, twice as wide.
TAROT_AVX2 inline __m256i blend_four(__m256i s, __m256i d, __m256i alpha_lane) {
    __m256i a = _mm256_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3));
    a = _mm256_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
    const __m256i m1 = _mm256_sub_epi16(_mm256_sub_epi16(_mm256_set1_epi16(256), a),
                                        _mm256_and_si256(alpha_lane, _mm256_set1_epi16(1)));
    const __m256i m2 = _mm256_andnot_si256(alpha_lane, a);
    const __m256i k = _mm256_and_si256(alpha_lane, a);
    const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(d, m1), _mm256_mullo_epi16(s, m2));
    return _mm256_add_epi16(_mm256_srli_epi16(sum, 8), k);
}

// Eight pixels at a time. Unpacking and packing work within each 128-bit half, so the halves' pixels
// come back in their places.
TAROT_AVX2 void blend_row_avx2(Uint32* d, const Uint32* s, int n) {
    const __m256i zero = _mm256_setzero_si256(), amask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i alpha_lane = _mm256_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i sp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i sa = _mm256_and_si256(sp, amask);
        const __m256i is_opaque = _mm256_cmpeq_epi32(sa, amask), is_clear = _mm256_cmpeq_epi32(sa, zero);
        if (_mm256_movemask_epi8(is_opaque) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), sp);
            continue;
        }
        if (_mm256_movemask_epi8(is_clear) == -1) continue;
        const __m256i dp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        const __m256i lo = blend_four(_mm256_unpacklo_epi8(sp, zero), _mm256_unpacklo_epi8(dp, zero), alpha_lane);
        const __m256i hi = blend_four(_mm256_unpackhi_epi8(sp, zero), _mm256_unpackhi_epi8(dp, zero), alpha_lane);
        __m256i out = _mm256_packus_epi16(lo, hi);
        out = _mm256_blendv_epi8(out, sp, is_opaque);
        out = _mm256_blendv_epi8(out, dp, is_clear);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), out);
    }
    blend_row_sse2(d + i, s + i, n - i);
}
// blend_one_modulated on four pixels in 16-bit lanes; mod holds the modulation's lanes twice.
TAROT_AVX2 inline __m256i modulated_four(__m256i s, __m256i d, __m256i mod, __m256i alpha_lane) {
    s = div255_down_avx2(_mm256_mullo_epi16(s, mod));
    __m256i a = _mm256_shufflelo_epi16(s, _MM_SHUFFLE(3, 3, 3, 3));
    a = _mm256_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
    // Premultiplied colour lanes; the alpha lane times 255 / 255 stays itself.
    const __m256i by = _mm256_blendv_epi8(a, _mm256_set1_epi16(255), alpha_lane);
    const __m256i p = div255_down_avx2(_mm256_mullo_epi16(s, by));
    const __m256i ia = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
    return _mm256_add_epi16(p, div255_down_avx2(_mm256_mullo_epi16(d, ia)));
}

TAROT_AVX2 void blend_row_modulated_avx2(Uint32* d, const Uint32* s, int n, const modulation& m) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alpha_lane = _mm256_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1);
    const auto l = [&](int k) { return static_cast<short>(m.lane[k]); };
    const __m256i mod = _mm256_setr_epi16(l(0), l(1), l(2), l(3), l(0), l(1), l(2), l(3), l(0), l(1), l(2), l(3),
                                          l(0), l(1), l(2), l(3));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i sp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        if (_mm256_testz_si256(sp, _mm256_set1_epi32(static_cast<int>(0xFF000000u)))) continue;  // all clear
        const __m256i dp = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        const __m256i lo =
            modulated_four(_mm256_unpacklo_epi8(sp, zero), _mm256_unpacklo_epi8(dp, zero), mod, alpha_lane);
        const __m256i hi =
            modulated_four(_mm256_unpackhi_epi8(sp, zero), _mm256_unpackhi_epi8(dp, zero), mod, alpha_lane);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_packus_epi16(lo, hi));
    }
    blend_row_modulated_scalar(d + i, s + i, n - i, m);
}

using row_fn = void (*)(Uint32*, const Uint32*, int);
row_fn pick_row() { return __builtin_cpu_supports("avx2") ? blend_row_avx2 : blend_row_sse2; }
using modulated_row_fn = void (*)(Uint32*, const Uint32*, int, const modulation&);
modulated_row_fn pick_modulated_row() {
    return __builtin_cpu_supports("avx2") ? blend_row_modulated_avx2 : blend_row_modulated_scalar;
}
#endif

}  // namespace

bool is_opaque(const SDL_Surface* s) {
    const Uint32 amask = s->format->Amask;
    if (!amask) return true;
    if (s->format->BytesPerPixel != 4) return false;
    for (int row = 0; row < s->h; ++row) {
        const auto* p = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + row * s->pitch);
        Uint32 all = amask;
        for (int i = 0; i < s->w; ++i) all &= p[i];
        if (all != amask) return false;
    }
    return true;
}

void blend_pixels(Uint32* d, const Uint32* s, int n, SDL_Color mod) {
    if (mod.a == 0 || n <= 0) return;
#ifdef TAROT_PIXEL_SIMD
    static const row_fn blend_row = pick_row();
    static const modulated_row_fn blend_modulated_row = pick_modulated_row();
#else
    const auto blend_row = blend_row_scalar;
    const auto blend_modulated_row = blend_row_modulated_scalar;
#endif
    if (mod.r != 255 || mod.g != 255 || mod.b != 255 || mod.a != 255)
        blend_modulated_row(d, s, n, modulation{{mod.b, mod.g, mod.r, mod.a}});
    else
        blend_row(d, s, n);
}

void blend_sprite(SDL_Surface* dst, const SDL_Surface* src, int x, int y, int flip, SDL_Color mod) {
    const SDL_Rect clip = dst->clip_rect;
    const int x0 = std::max(x, clip.x), y0 = std::max(y, clip.y);
    const int x1 = std::min(x + src->w, clip.x + clip.w), y1 = std::min(y + src->h, clip.y + clip.h);
    if (x0 >= x1 || y0 >= y1 || mod.a == 0) return;
    const bool mirror_x = flip & SDL_FLIP_HORIZONTAL, mirror_y = flip & SDL_FLIP_VERTICAL;
    thread_local std::vector<Uint32> reversed;  // a mirrored source row, read right to left
    for (int row = y0; row < y1; ++row) {
        auto* d = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + row * dst->pitch) + x0;
        const int from_row = mirror_y ? src->h - 1 - (row - y) : row - y;
        const auto* s =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + from_row * src->pitch);
        if (mirror_x) {
            reversed.resize(static_cast<std::size_t>(x1 - x0));
            for (int col = x0; col < x1; ++col)
                reversed[static_cast<std::size_t>(col - x0)] = s[src->w - 1 - (col - x)];
            s = reversed.data();
        } else {
            s += x0 - x;
        }
        blend_pixels(d, s, x1 - x0, mod);
    }
}

void copy_opaque(SDL_Surface* dst, const SDL_Surface* src, int x, int y) {
    const SDL_Rect clip = dst->clip_rect;
    const int x0 = std::max(x, clip.x), y0 = std::max(y, clip.y);
    const int x1 = std::min(x + src->w, clip.x + clip.w), y1 = std::min(y + src->h, clip.y + clip.h);
    if (x0 >= x1 || y0 >= y1) return;
    const auto row_bytes = static_cast<std::size_t>(x1 - x0) * 4;
    auto* to = static_cast<Uint8*>(dst->pixels) + y0 * dst->pitch + x0 * 4;
    const auto* from = static_cast<const Uint8*>(src->pixels) + (y0 - y) * src->pitch + (x0 - x) * 4;
    if (row_bytes == static_cast<std::size_t>(dst->pitch) && dst->pitch == src->pitch) {
        // A band at a time for the whole picture (the background over the canvas): the C library copies
        // that much with stores that bypass the cache, and need not read the canvas first.
        in_bands(y1 - y0, static_cast<long long>(x1 - x0) * (y1 - y0), [&](int first, int end) {
            std::memcpy(to + static_cast<std::ptrdiff_t>(first) * dst->pitch,
                        from + static_cast<std::ptrdiff_t>(first) * src->pitch,
                        row_bytes * static_cast<std::size_t>(end - first));
        });
        return;
    }
    for (int row = y0; row < y1; ++row, to += dst->pitch, from += src->pitch) std::memcpy(to, from, row_bytes);
}

bool copy_to_window(SDL_Surface* dst, const SDL_Surface* canvas, int x, int y) {
    const Uint32 format = dst->format->format;
    if ((format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) ||
        canvas->format->format != SDL_PIXELFORMAT_ARGB8888 || x < 0 || y < 0 || x + canvas->w > dst->w ||
        y + canvas->h > dst->h)
        return false;
    const Uint32 keep = format == SDL_PIXELFORMAT_RGB888 ? 0x00FFFFFFu : 0xFFFFFFFFu;
    const auto n = static_cast<std::size_t>(canvas->w);
    in_bands(canvas->h, static_cast<long long>(canvas->w) * canvas->h, [&](int first, int end) {
        for (int row = first; row < end; ++row) {
            const auto* from =
                reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(canvas->pixels) + row * canvas->pitch);
            auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + (y + row) * dst->pitch) + x;
            if (keep == 0xFFFFFFFFu)
                std::memcpy(to, from, n * 4);
            else
                for (std::size_t i = 0; i < n; ++i) to[i] = from[i] & keep;  // vectorised by the compiler
        }
    });
    return true;
}

}  // namespace platform::sdl::detail
