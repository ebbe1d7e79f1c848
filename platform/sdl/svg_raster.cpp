// SVG pictures drawn by nanosvg exactly as SDL_image's IMG_LoadSizedSVG_RW draws them, but a large one in
// bands of rows side by side: the background at 2x is 3.7 million pixels, most of a first frame's wait.
#include "platform/stop_signal.hpp"
#include "sdl_internal.hpp"

#include <nanosvg.h>
#include <nanosvgrast.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace platform::sdl::detail {

namespace {

struct image_deleter {
    void operator()(NSVGimage* i) const { nsvgDelete(i); }
};
struct rasterizer_deleter {
    void operator()(NSVGrasterizer* r) const { nsvgDeleteRasterizer(r); }
};
struct prepared_deleter {
    void operator()(NSVGprepared* p) const { nsvgDeletePrepared(p); }
};

// A band is worth a thread of its own from about this many pixels; fewer rows than this are not split.
constexpr long long band_pixels = 64LL * 1024;
constexpr int band_rows = 32;

// A surface whose pixels nothing has touched yet. SDL clears a new surface on the thread that makes it,
// and fresh memory costs a page fault per 4 KB at first touch: at 2x the background's 14.7 MB are some
// 3600 of them, about 9 ms on one thread. nanosvg clears each band's rows itself, so the bands fault their
// own pages side by side. The pixels are SDL's own kind (SIMD-aligned), handed to the surface to free.
surface_ptr untouched_surface(int w, int h, Uint32 format) {
    const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    void* pixels = SDL_SIMDAlloc(bytes);
    if (!pixels) throw std::runtime_error("cannot make an SVG picture: out of memory");
    surface_ptr s(SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, format));
    if (!s) {
        SDL_SIMDFree(pixels);
        throw std::runtime_error(std::string("cannot make an SVG picture: ") + SDL_GetError());
    }
    s->flags = (s->flags & ~static_cast<Uint32>(SDL_PREALLOC)) | SDL_SIMD_ALIGNED;
    return s;
}

}  // namespace

int helper_threads() {
#ifdef __EMSCRIPTEN__
    return 0;
#else
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())) - 1;
#endif
}

void side_by_side(std::size_t count, std::size_t helpers, const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> next{0};
    const auto take = [&] {
        for (std::size_t i; (i = next++) < count;) work(i);
    };
    std::vector<std::thread> threads;
    try {
        const stop_signals_blocked main_thread_only;  // a stop signal must wake the main thread's wait
        for (std::size_t k = 0; k + 1 < count && k < helpers; ++k) threads.emplace_back(take);
    } catch (const std::system_error&) {
        // fewer threads, or none: this one takes the rest
    }
    take();
    for (auto& t : threads) t.join();
}

void in_bands(int rows, long long pixels, const std::function<void(int, int)>& work) {
    constexpr long long pixels_a_band = 400000;
    const int bands =
        static_cast<int>(std::clamp<long long>(pixels / pixels_a_band, 1, std::min(4, helper_threads() + 1)));
    if (bands <= 1 || rows < bands) return work(0, rows);
    side_by_side(static_cast<std::size_t>(bands), static_cast<std::size_t>(bands - 1), [&](std::size_t b) {
        const auto k = static_cast<long long>(b);
        work(static_cast<int>(rows * k / bands), static_cast<int>(rows * (k + 1) / bands));
    });
}

surface_ptr rasterise_svg_text(const std::string& text, int w, int h, Uint32 format, int bands) {
    if (format != SDL_PIXELFORMAT_RGBA32 && format != SDL_PIXELFORMAT_ARGB8888)
        throw std::invalid_argument("SVG pictures are drawn in RGBA32 or ARGB8888");
    std::string input = text;  // nanosvg's parser writes into its input
    std::unique_ptr<NSVGimage, image_deleter> image(nsvgParse(input.data(), "px", 96.0f));
    if (!image || image->width <= 0.0f || image->height <= 0.0f) return nullptr;
    // SDL_image's fitting, in its own float arithmetic: the size follows from the scale, rounded up.
    float scale = 1.0f;
    const float scale_x = static_cast<float>(w) / image->width, scale_y = static_cast<float>(h) / image->height;
    if (w > 0 && h > 0)
        scale = scale_x < scale_y ? scale_x : scale_y;
    else if (w > 0)
        scale = scale_x;
    else if (h > 0)
        scale = scale_y;
    surface_ptr s = untouched_surface(static_cast<int>(SDL_ceilf(image->width * scale)),
                                      static_cast<int>(SDL_ceilf(image->height * scale)), format);
    auto* px = static_cast<unsigned char*>(s->pixels);
    const long long area = static_cast<long long>(s->w) * s->h;
    const int helpers = helper_threads();
    if (bands <= 0)
        bands = std::clamp(static_cast<int>(std::min<long long>(area / band_pixels, s->h / band_rows)), 1,
                           helpers + 1);
    bands = std::clamp(bands, 1, std::max(1, s->h));
    const auto rows = [&](std::size_t band, int& y0, int& y1) {
        y0 = static_cast<int>(static_cast<long long>(s->h) * static_cast<long long>(band) / bands);
        y1 = static_cast<int>(static_cast<long long>(s->h) * static_cast<long long>(band + 1) / bands);
    };
    // nanosvg's bytes are red, green, blue, alpha: RGBA32's own. ARGB8888 holds blue first, and is made
    // from them in place as each band is drawn; defringing works out each channel alike.
    static_assert(SDL_BYTEORDER == SDL_LIL_ENDIAN, "RGBA32 is read as red in the low byte");
    const bool blue_first = format == SDL_PIXELFORMAT_ARGB8888;
    // The shapes' edges are made once, a share of the shapes on each thread; every band is then drawn
    // from them and divided back before any is defringed, which reads the rows beside it.
    std::unique_ptr<NSVGprepared, prepared_deleter> edges(nsvgCreatePrepared(image.get()));
    if (!edges) throw std::runtime_error("cannot draw an SVG picture: out of memory");
    const int shapes = nsvgPreparedShapes(edges.get());
    std::atomic<bool> failed{false};
    side_by_side(bands, static_cast<std::size_t>(helpers), [&](std::size_t part) {
        std::unique_ptr<NSVGrasterizer, rasterizer_deleter> r(nsvgCreateRasterizer());
        const auto share = [&](std::size_t k) {
            return static_cast<int>(shapes * static_cast<long long>(k) / bands);
        };
        if (!r || !nsvgPrepareShapes(r.get(), edges.get(), 0.0f, 0.0f, scale, share(part), share(part + 1)))
            failed = true;
    });
    if (failed) throw std::runtime_error("cannot draw an SVG picture: out of memory");
    side_by_side(bands, static_cast<std::size_t>(helpers), [&](std::size_t band) {
        std::unique_ptr<NSVGrasterizer, rasterizer_deleter> r(nsvgCreateRasterizer());
        int y0 = 0, y1 = 0;
        rows(band, y0, y1);
        // A band left undrawn would be memory nothing has cleared: the picture fails instead.
        if (!r || !nsvgRasterizePreparedRows(r.get(), edges.get(), 0.0f, 0.0f, scale, px, s->w, s->h, s->pitch, y0,
                                             y1)) {
            failed = true;
            return;
        }
        if (!blue_first) return;
        for (int y = y0; y < y1; ++y) {
            auto* p = reinterpret_cast<Uint32*>(px + static_cast<std::ptrdiff_t>(y) * s->pitch);
            for (int x = 0; x < s->w; ++x)
                p[x] = (p[x] & 0xFF00FF00u) | (p[x] & 0xFFu) << 16 | (p[x] >> 16 & 0xFFu);
        }
    });
    if (failed) throw std::runtime_error("cannot draw an SVG picture: out of memory");
    side_by_side(bands, static_cast<std::size_t>(helpers), [&](std::size_t band) {
        int y0 = 0, y1 = 0;
        rows(band, y0, y1);
        nsvgDefringeRows(px, s->w, s->h, s->pitch, y0, y1);
    });
    return s;
}

}  // namespace platform::sdl::detail
