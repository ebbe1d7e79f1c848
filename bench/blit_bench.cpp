// A sprite blended 1:1 onto the software canvas: our blit against SDL's software copy of the same picture
// as a texture (what the canvas did before), on real art: the background at 1x and 2x, and a card's
// border, mostly clear with translucent edges, at the enlarged size. Both give the same pixels (see
// tests/platform/sprite_blit_test.cpp). Prints each pair's ratio; fails when ours is not faster.
#include "fastest.hpp"
#include "sdl_internal.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

namespace {

using platform::sdl::detail::surface_ptr;

// Rasterises the SVG at exactly w by h, so that the blits measured later need no scaling. A file
// that cannot be opened or decoded ends in the exception, never in a null surface.
surface_ptr load(const std::string& file, int w, int h) {
    const std::string path = std::string(TAROT_SHARE_DIR) + "/assets/" + file;
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    surface_ptr s(rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr);
    // The SVG loader leaves the stream open, so it is closed here whether or not the decoding
    // worked.
    if (rw) SDL_RWclose(rw);
    if (!s) throw std::runtime_error("cannot load " + path);
    return surface_ptr(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

// The backgrounds fill their canvas; the card border, 588 by 1001 on 720 by 1280, covers only part
// of it.
struct picture {
    const char* name;
    const char* file;
    int w, h, canvas_w, canvas_h;
};
const picture pictures[] = {{"background_1x", "fon.svg", 720, 1280, 720, 1280},
                            {"background_2x", "fon.svg", 1440, 2560, 1440, 2560},
                            {"card_border_enlarged_1x", "cards/frame.svg", 588, 1001, 720, 1280}};

// Loading and the conversion to the canvas's own pixel format happen before the timed loop, so
// only the blend is measured. The canvas is not refilled between calls: each blends over the last
// result, here and in sdls alike.
void ours(benchmark::State& state, const picture& p) {
    const auto composed = load(p.file, p.w, p.h);
    surface_ptr pixels(SDL_ConvertSurfaceFormat(composed.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    surface_ptr canvas(SDL_CreateRGBSurfaceWithFormat(0, p.canvas_w, p.canvas_h, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_FillRect(canvas.get(), nullptr, 0xFF202040u);
    for (auto _ : state) platform::sdl::detail::blend_sprite(canvas.get(), pixels.get(), 0, 0);
}

void sdls(benchmark::State& state, const picture& p) {
    const auto composed = load(p.file, p.w, p.h);
    surface_ptr canvas(SDL_CreateRGBSurfaceWithFormat(0, p.canvas_w, p.canvas_h, 32, SDL_PIXELFORMAT_ARGB8888));
    SDL_FillRect(canvas.get(), nullptr, 0xFF202040u);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(canvas.get());
    SDL_Texture* t = SDL_CreateTextureFromSurface(r, composed.get());
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    const SDL_FRect dst{0, 0, static_cast<float>(p.w), static_cast<float>(p.h)};
    for (auto _ : state) {
        SDL_RenderCopyExF(r, t, nullptr, &dst, 0, nullptr, SDL_FLIP_NONE);
        // The renderer may only queue the copy; flushing inside the loop makes the drawing itself
        // part of the time.
        SDL_RenderFlush(r);
    }
    // The texture goes before its renderer, and the renderer before the canvas it draws on, which
    // surface_ptr frees at the end of the function.
    SDL_DestroyTexture(t);
    SDL_DestroyRenderer(r);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    for (const auto& p : pictures)
        for (const bool mine : {true, false})
            bench::five_times(benchmark::RegisterBenchmark((std::string(mine ? "ours/" : "sdl/") + p.name).c_str(),
                                                           mine ? ours : sdls, p)
                                  ->Unit(benchmark::kMicrosecond));
    bench::fastest r;
    benchmark::RunSpecifiedBenchmarks(&r);
    bool ok = true;
    std::printf("\nsprite blit, us a call (fastest of 5):\n");
    for (const auto& p : pictures) {
        // The same names as registered above, prefix included; a change to one needs the other.
        const double a = r.us[std::string("ours/") + p.name], b = r.us[std::string("sdl/") + p.name];
        std::printf("  %-26s ours %8.1f  SDL's %8.1f  SDL's / ours %5.2fx (at least 1x)%s\n", p.name, a, b, b / a,
                    b > a ? "" : "  FAILS");
        // Strictly faster: 30 us against our 10 gives 3.00x and passes, equal times fail. One
        // failing pair is enough for exit code 1, but every pair is still printed.
        ok &= b > a;
    }
    benchmark::Shutdown();
    return ok ? 0 : 1;
}
