// A picture stretched linearly and blended onto the software canvas, as SDL's software renderer draws a
// texture scaled in its linear mode: SDL stretches it into a picture of the drawn size, then blends that.
// On x86-64 SDL stretches with SSE2, one pixel at a time, in fixed point with 7 bits of fraction: a
// vertical step in 16-bit lanes, then a horizontal one summed in 32 bits and shifted down by 14. Here the
// same sums go a row at a time: the two source rows are mixed once for the whole row, each drawn pixel
// then mixes two neighbours of that, and the row is blended at once, so that no stretched picture is made
// and nothing outside the canvas is computed. Elsewhere (the browser) SDL's own stretch is used, which
// there rounds differently.
#include "pixel_math.hpp"
#include "sdl_internal.hpp"

#include <algorithm>
#include <vector>

namespace platform::sdl::detail {

namespace {

[[maybe_unused]] bool blend_through_sdl(SDL_Surface* dst, SDL_Surface* src, const SDL_Rect& from,
                                        const SDL_Rect& at, SDL_Color mod, scratch_pixels& scratch) {
    const auto area = static_cast<std::size_t>(at.w) * static_cast<std::size_t>(at.h);
    surface_ptr into(SDL_CreateRGBSurfaceWithFormatFrom(scratch.at_least(area), at.w, at.h, 32, at.w * 4,
                                                        SDL_PIXELFORMAT_ARGB8888));
    SDL_Rect part = from;
    if (!into || SDL_SoftStretchLinear(src, &part, into.get(), nullptr) != 0) return false;
    blend_sprite(dst, into.get(), at.x, at.y, SDL_FLIP_NONE, mod);
    return true;
}

#ifdef TAROT_PIXEL_SIMD

constexpr int fraction_bits = 7, one = 1 << fraction_bits;

// Where SDL's stretch of n source pixels onto m samples: the m pixels' positions in 16.16 fixed point, from
// `start` by `step`; the first `left` lie before the first source pixel and the last `right` past the
// last but one, and take the edge pixel whole.
struct axis {
    int start = 0, step = 0, left = 0, right = 0;
};

axis sample_axis(int n, int m) {
    axis a;
    a.step = static_cast<int>((static_cast<Uint32>(n) << 16) / static_cast<Uint32>(m));
    // The first pixel's centre, half a step in, rounded as SDL rounds it; then back to its corner.
    a.start = static_cast<int>((static_cast<Sint64>(a.step) * 0x8000 + 0x8000) >> 16) - 0x8000;
    int at = a.start;
    for (int i = 0; i < m; ++i, at += a.step) {
        if (at < 0)
            ++a.left;
        else if (static_cast<int>(static_cast<Uint32>(at) >> 16) > n - 2)
            ++a.right;
    }
    return a;
}

// One drawn pixel of a row: the source pixel it starts from, and the weight pair (128 - f, f) of it and
// the next, as one 32-bit lane pair for _mm_madd_epi16.
struct column {
    int index;
    int weights;
};

// One drawn row: the source row pair mixed channel by channel into 16-bit lanes, then each drawn pixel
// mixing two neighbours of that. `mixed` holds (source width + 1) pixels of 4 lanes; the last is never
// weighed.
void stretch_row(Uint32* out, const column* cols, int n, const Uint8* row0, const Uint8* row1, int src_w,
                 int frac0, std::vector<Uint16>& mixed) {
    mixed.resize(static_cast<std::size_t>(src_w + 1) * 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i w1 = _mm_set1_epi16(static_cast<short>(one - frac0)),
                  w0 = _mm_set1_epi16(static_cast<short>(frac0));
    Uint16* v = mixed.data();
    int i = 0;
    for (; i + 4 <= src_w; i += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row0 + i * 4));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row1 + i * 4));
        const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), w1),
                                         _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), w0));
        const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), w1),
                                         _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), w0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(v + i * 4), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(v + i * 4 + 8), hi);
    }
    for (; i < src_w; ++i)
        for (int k = 0; k < 4; ++k)
            v[i * 4 + k] = static_cast<Uint16>(row0[i * 4 + k] * (one - frac0) + row1[i * 4 + k] * frac0);
    std::fill_n(v + src_w * 4, 4, Uint16{0});
    // A pixel's pair of neighbours as (a0, b0, a1, b1, ...), weighed and summed two lanes at a time.
    const auto mix = [&](const column& c) {
        const __m128i pair = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + c.index * 4));
        const __m128i woven = _mm_unpacklo_epi16(pair, _mm_unpackhi_epi64(pair, pair));
        return _mm_srli_epi32(_mm_madd_epi16(woven, _mm_set1_epi32(c.weights)), 2 * fraction_bits);
    };
    int j = 0;
    for (; j + 4 <= n; j += 4) {
        const __m128i p01 = _mm_packs_epi32(mix(cols[j]), mix(cols[j + 1]));
        const __m128i p23 = _mm_packs_epi32(mix(cols[j + 2]), mix(cols[j + 3]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), _mm_packus_epi16(p01, p23));
    }
    for (; j < n; ++j) {
        const __m128i p = _mm_packs_epi32(mix(cols[j]), zero);
        out[j] = static_cast<Uint32>(_mm_cvtsi128_si32(_mm_packus_epi16(p, zero)));
    }
}

#endif

}  // namespace

bool blend_stretched(SDL_Surface* dst, SDL_Surface* src, const SDL_Rect* part, const SDL_FRect& to, SDL_Color mod,
                     scratch_pixels& scratch) {
    // Whole pixels, as SDL's software renderer takes them from a rectangle of floats.
    const SDL_Rect at{static_cast<int>(to.x), static_cast<int>(to.y), static_cast<int>(to.w),
                      static_cast<int>(to.h)};
    if (at.w <= 0 || at.h <= 0) return true;
    const SDL_Rect from = part ? *part : SDL_Rect{0, 0, src->w, src->h};
    if (src->format->format != SDL_PIXELFORMAT_ARGB8888 || dst->format->format != SDL_PIXELFORMAT_ARGB8888 ||
        from.x < 0 || from.y < 0 || from.w <= 0 || from.h <= 0 || from.x + from.w > src->w ||
        from.y + from.h > src->h || from.w > 65535 || from.h > 65535 || at.w > 65535 || at.h > 65535)
        return false;
#ifdef TAROT_PIXEL_SIMD
    // Beyond this SDL's sums of steps overflow, and no level is composed so large.
    if (from.w > 16384 || from.h > 16384 || at.w > 16384 || at.h > 16384)
        return blend_through_sdl(dst, src, from, at, mod, scratch);
    const SDL_Rect clip = dst->clip_rect;
    const int x0 = std::max(at.x, clip.x), y0 = std::max(at.y, clip.y);
    const int x1 = std::min(at.x + at.w, clip.x + clip.w), y1 = std::min(at.y + at.h, clip.y + clip.h);
    if (x0 >= x1 || y0 >= y1 || mod.a == 0) return true;
    const axis across = sample_axis(from.w, at.w), down = sample_axis(from.h, at.h);
    thread_local std::vector<column> cols;
    cols.resize(static_cast<std::size_t>(x1 - x0));
    for (int x = x0; x < x1; ++x) {
        const int i = x - at.x;
        column& c = cols[static_cast<std::size_t>(x - x0)];
        if (i < across.left) {
            c = {0, one};  // the first pixel whole
        } else if (i >= at.w - across.right) {
            c = {from.w - 1, one};  // the last pixel whole
        } else {
            const int fp = across.start + i * across.step;
            const int f = (fp >> (16 - fraction_bits)) & (one - 1);
            c = {static_cast<int>(static_cast<Uint32>(fp) >> 16), f << 16 | (one - f)};
        }
    }
    const auto* base = static_cast<const Uint8*>(src->pixels) + from.y * src->pitch + from.x * 4;
    const column* columns = cols.data();  // this thread's, for the helpers too
    const auto rows = [&](int first, int end) {
        thread_local std::vector<Uint16> mixed;
        thread_local std::vector<Uint32> row;
        row.resize(static_cast<std::size_t>(x1 - x0));
        for (int y = first; y < end; ++y) {
            const int i = y - at.y;
            int top = 0, frac = 0;
            bool edge = true;
            if (i < down.left) {
                top = 0;
            } else if (i >= at.h - down.right) {
                top = from.h - 1;
            } else {
                const int fp = down.start + i * down.step;
                top = static_cast<int>(static_cast<Uint32>(fp) >> 16);
                frac = (fp >> (16 - fraction_bits)) & (one - 1);
                edge = false;
            }
            const Uint8* row0 = base + top * src->pitch;
            stretch_row(row.data(), columns, x1 - x0, row0, edge ? row0 : row0 + src->pitch, from.w, frac, mixed);
            blend_pixels(reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + y * dst->pitch) + x0,
                         row.data(), x1 - x0, mod);
        }
    };
    // Each row is its own: a card filling the canvas at 2x is stretched in bands side by side.
    in_bands(y1 - y0, static_cast<long long>(x1 - x0) * (y1 - y0),
             [&](int first, int end) { rows(y0 + first, y0 + end); });
    return true;
#else
    return blend_through_sdl(dst, src, from, at, mod, scratch);
#endif
}

}  // namespace platform::sdl::detail
