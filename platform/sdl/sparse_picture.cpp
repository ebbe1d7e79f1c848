// A render target's pixels kept as runs of premultiplied ink, and blended from them onto a surface of our
// own: the mostly empty picture of a text costs little more than its ink to draw.
#include "pixel_math.hpp"
#include "sdl_internal.hpp"

#include <algorithm>

namespace platform::sdl::detail {

namespace {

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
#if defined(TAROT_PIXEL_SIMD)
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
#endif
#undef TAROT_EACH_RUN

using picture_fn = void (*)(const picture_job&);
picture_fn pick_picture(bool modulate) {
#if defined(TAROT_PIXEL_SIMD)
    if (__builtin_cpu_supports("avx2")) return modulate ? blend_picture_avx2<true> : blend_picture_avx2<false>;
    return modulate ? blend_picture_sse2<true> : blend_picture_sse2<false>;
#else
    (void)modulate;
    return blend_picture_scalar;
#endif
}

}  // namespace

namespace {

inline bool ink(Uint32 p) { return p >> 24; }

inline Uint32 premultiplied(Uint32 p) {
    const Uint32 a = p >> 24;
    return a << 24 | div255(((p >> 16) & 255) * a) << 16 | div255(((p >> 8) & 255) * a) << 8 |
           div255((p & 255) * a);
}

#if defined(TAROT_PIXEL_SIMD)
// Whether the four pixels at p hold any ink.
inline bool ink4(const Uint32* p) {
    const __m128i a = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                                    _mm_set1_epi32(static_cast<int>(0xFF000000u)));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_setzero_si128())) != 0xFFFF;
}

// The column of the last pixel with ink among the four at x, or -1.
inline int last_ink4(const Uint32* row, int x) {
    const __m128i a = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)),
                                    _mm_set1_epi32(static_cast<int>(0xFF000000u)));
    const int clear = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(a, _mm_setzero_si128())));
    const int inked = ~clear & 15;
    return inked ? x + 31 - __builtin_clz(static_cast<unsigned>(inked)) : -1;
}
#endif

// n pixels premultiplied by their alpha, as premultiplied() does, four at a time where SIMD is there.
void premultiply(Uint32* to, const Uint32* from, int n) {
    int i = 0;
#if defined(TAROT_PIXEL_SIMD)
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(128), m257 = _mm_set1_epi16(257);
    const __m128i colour_lanes = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
    const __m128i alpha_lanes = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);  // a * 255 / 255 is a
    const auto two = [&](__m128i p) {
        __m128i a = _mm_shufflelo_epi16(p, _MM_SHUFFLE(3, 3, 3, 3));
        a = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
        const __m128i by = _mm_or_si128(_mm_and_si128(a, colour_lanes), alpha_lanes);
        return _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(p, by), half), m257);  // div255
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i out = _mm_packus_epi16(two(_mm_unpacklo_epi8(p, zero)), two(_mm_unpackhi_epi8(p, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), out);
    }
#endif
    for (; i < n; ++i) to[i] = premultiplied(from[i]);
}

}  // namespace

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
#if defined(TAROT_PIXEL_SIMD)
            while (x + 4 <= w_ && !ink4(row + x)) x += 4;  // most of a text's picture is clear
#endif
            while (x < w_ && !ink(row[x])) ++x;
            if (x == w_) break;
            // The run goes on while no more than `gap` clear pixels follow its last ink.
            int last = x, k = x + 1;
            while (k < w_ && k - last <= gap) {
#if defined(TAROT_PIXEL_SIMD)
                if (k + 4 <= w_ && k + 3 - last <= gap) {
                    last = std::max(last, last_ink4(row, k));
                    k += 4;
                    continue;
                }
#endif
                if (ink(row[k])) last = k;
                ++k;
            }
            const int n = last + 1 - x;
            runs_.push_back(picture_run{x, n, px_.size()});
            px_.resize(px_.size() + static_cast<std::size_t>(n));
            premultiply(px_.data() + px_.size() - n, row + x, n);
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
