// The showcase's first example, o_test's text, drawn the three ways in one run on the sdl backend
// (headless, the showcase's own fonts and coin), slowest to fastest: draw_text_special lays out and draws
// every call, text_format_draw draws a layout made once, text_render draws a picture made once.
#include "engine/layout.hpp"
#include "engine/markup.hpp"
#include "engine/render.hpp"
#include "engine/text_object.hpp"
#include "fastest.hpp"
#include "platform/assets.hpp"
#include "platform/draw.hpp"
#include "platform/sdl_backend.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string share = TAROT_SHARE_DIR;
const std::string txt = "lol looks at my [coin], lol [coin][coin] and my [coin]";
constexpr double width = 200;  // as on the screen

struct world {
    std::unique_ptr<platform::sdl::sdl_backend> gfx;
    formatted_text laid;
    text_object picture;
    world() {
        platform::sdl::options o;
        o.headless = true;
        o.skip_unchanged = false;  // every frame drawn, to be timed
        o.canvas_w = 1024;
        o.canvas_h = 768;
        gfx = std::make_unique<platform::sdl::sdl_backend>(o);
        platform::install_assets(
            platform::read_manifest(share + "/assets/showcase/manifest.txt", share + "/assets", share + "/fonts"),
            *gfx);
        platform::set_backend(gfx.get());
        ts_init();
        ts_add_keyword("[coin]", ts_image(1));
        laid = text_format(txt, 0, width);
        picture = text_create(txt, 0, width);
    }
    ~world() {
        text_format_destroy(laid);
        text_destroy(picture);
    }
};
world& w() {
    static world instance;
    return instance;
}

// Frames of 32 calls, so that clearing and finishing the canvas is spread thin; "frame" is that share
// alone and is taken off the others.
void in_frames(benchmark::State& state, const std::function<void()>& call) {
    platform::backend& g = *w().gfx;
    g.begin_frame();
    call();  // the picture is made here, outside the timing
    int n = 0;
    for (auto _ : state) {
        call();
        if (++n % 32 == 0) {
            g.end_frame();
            g.begin_frame();
        }
    }
    g.end_frame();
}

void register_all() {
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"frame", [] {}},
        {"draw_text_special", [] { draw_text_special(10, 400, txt, 0, 0, 0, width); }},
        {"text_format_draw", [] { text_format_draw(310, 400, w().laid, 0, 0, 0); }},
        {"text_render", [] { text_render(w().picture, 610, 400, 0, 0); }},
    };
    for (const auto& [name, call] : ways) bench::five_times(benchmark::RegisterBenchmark(name, in_frames, call));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    w();
    register_all();
    bench::fastest r;
    benchmark::RunSpecifiedBenchmarks(&r);
    const double frame = r.us["frame"];
    const double special = r.us["draw_text_special"] - frame, drawn = r.us["text_format_draw"] - frame,
                 picture = r.us["text_render"] - frame;
    std::printf("\no_test's text (%zu bytes, width %g), per call less the frame's share (us):\n", txt.size(),
                width);
    std::printf("  draw_text_special %.2f, text_format_draw %.2f, text_render %.2f\n", special, drawn, picture);
    std::printf(
        "  draw_text_special / text_format_draw %.2fx, text_format_draw / text_render %.2fx, "
        "draw_text_special / text_render %.2fx\n",
        special / drawn, drawn / picture, special / picture);
    // Failing only when an order is plainly reversed: the first two are within 1.5x of each other, and a
    // loaded machine moves single figures by a fifth.
    const bool ordered = special > drawn && drawn > picture;
    const bool reversed = special < 0.8 * drawn || drawn < 1.5 * picture;
    std::printf("  slowest to fastest: %s\n", ordered    ? "draw_text_special, text_format_draw, text_render"
                                              : reversed ? "NOT in the expected order"
                                                         : "within noise of the expected order");
    benchmark::Shutdown();
    return reversed ? 1 : 0;
}
