#pragma once
// Pixel arithmetic shared by the loops that blend into our own surfaces: SDL rounds its divisions by 255
// one way in its blend of glyphs and filled shapes and another in its modulated blits, and each loop must
// agree with the one it stands in for, to the bit.
#include <SDL.h>

#if defined(__x86_64__)
#include <immintrin.h>
#define TAROT_PIXEL_SIMD 1
#define TAROT_AVX2 __attribute__((target("avx2")))
#endif

namespace platform::sdl::detail {

// x / 255, rounded, for x up to 255 * 255.
inline unsigned div255(unsigned x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// x / 255 rounded down, for x up to 255 * 255.
inline unsigned div255_down(unsigned x) {
    ++x;
    return (x + (x >> 8)) >> 8;
}

#ifdef TAROT_PIXEL_SIMD
// div255 of every 16-bit lane.
TAROT_AVX2 inline __m256i div255_avx2(__m256i x) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// div255_down of every 16-bit lane.
TAROT_AVX2 inline __m256i div255_down_avx2(__m256i x) {
    x = _mm256_add_epi16(x, _mm256_set1_epi16(1));
    return _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
}
#endif

}  // namespace platform::sdl::detail
