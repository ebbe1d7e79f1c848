// Start-up and shut-down of the backend: SDL, the window, the renderer and the canvases, one part a call
// where the browser's page wants them in turns, and the GPU programs made ahead of the first frame.
#include "backend_state.hpp"
#include "platform/file_write.hpp"
#include "platform/shown_text.hpp"
#include "platform/stop_signal.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#ifdef TAROT_WEB_PAGE
#include "browser_page.hpp"
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif


namespace platform::sdl {

void sdl_backend::impl::start(const options& o) {
    start_sdl(o);
    start_window();
    start_renderer();
    start_canvases();
}

void sdl_backend::impl::start_sdl(const options& o) {
    opts = o;
#ifdef __GLIBC__
    // Pictures of a few MB come and go (composed levels, canvases at a new size). glibc raises its mmap
    // threshold to the largest block freed, and then serves such pictures from a heap that never shrinks:
    // a fixed threshold gives each its own mapping, returned when it is freed (at 2x a quarter less peak).
    static const bool fixed_threshold = mallopt(M_MMAP_THRESHOLD, 256 * 1024) == 1;
    (void)fixed_threshold;
#endif
    if (o.canvas_w <= 0 || o.canvas_h <= 0) throw std::invalid_argument("the canvas needs a positive size");
    if (o.output_w < 0 || o.output_h < 0 || o.output_w > largest_side || o.output_h > largest_side)
        throw std::invalid_argument("the output size must be positive and at most " +
                                    std::to_string(largest_side));
    if (o.headless) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    // Batching is safe: we flush before touching the software canvas's pixels ourselves.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    // Only our software canvas uses the window's own surface, and it needs no GPU renderer behind it:
    // starting one costs a tenth of a second before the first frame, and uploading every frame to it more.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
#ifdef __EMSCRIPTEN__
    // Keys on the canvas only: a page's own elements (a screen reader's mirror, a text box) keep theirs,
    // which SDL would otherwise take and cancel on the whole window.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
#endif
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("cannot start SDL video: ") + SDL_GetError());
    counted = true;
    ++live_backends;
    if (TTF_Init() != 0) throw std::runtime_error(std::string("cannot start SDL_ttf: ") + TTF_GetError());
    ttf_started = true;
    if (!(IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG))
        throw std::runtime_error(std::string("cannot start SDL_image with PNG: ") + IMG_GetError());
}

void sdl_backend::impl::start_window() {
    const options& o = opts;
    const bool sized = o.output_w > 0 && o.output_h > 0;
    if (o.headless) {
        asked_w = sized ? o.output_w : o.canvas_w;
        asked_h = sized ? o.output_h : o.canvas_h;
        compose_backdrop_ahead(asked_w, asked_h);
    } else {
        open_window(sized);
        int w = 0, h = 0;
        SDL_GetWindowSizeInPixels(window, &w, &h);
        compose_backdrop_ahead(w, h);
    }
}

void sdl_backend::impl::start_renderer() {
    const options& o = opts;
#ifdef TAROT_WEB_PAGE
    // No depth buffer, which a 2D renderer never uses and which is a quarter of the WebGL context's
    // making. The page makes the context ahead with these attributes (web/host/loading.js).
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
#endif
    if (!o.headless) {
        // A GPU renderer, presenting in step with the display where it can; SDL's own software renderer
        // (no GPU, or SDL_RENDER_DRIVER=software) gives way to our software canvas, which is faster.
        renderer = SDL_CreateRenderer(
            window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_PRESENTVSYNC);
        SDL_RendererInfo info{};
        if (renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE)) {
            SDL_DestroyRenderer(renderer);
            renderer = nullptr;
        }
    }
    if (!renderer) {
        int w = 0, h = 0;
        output_size(w, h);
        out_w = w, out_h = h;
        scale = fit_canvas(o.canvas_w, o.canvas_h, w, h).scale;
        make_soft_canvas();
        renderer = SDL_CreateSoftwareRenderer(soft_canvas.get());
    }
    if (!renderer) throw std::runtime_error(std::string("cannot create a renderer: ") + SDL_GetError());
}

void sdl_backend::impl::start_canvases() {
    const options& o = opts;
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        max_texture_w = info.max_texture_width;
        max_texture_h = info.max_texture_height;
    }
    unbind();
    if (!soft) {
        int w = 0, h = 0;
        output_size(w, h);
        out_w = w, out_h = h;
        scale = fit_canvas(o.canvas_w, o.canvas_h, w, h).scale;
        canvas_pw = std::max(1, static_cast<int>(std::lround(o.canvas_w * scale)));
        canvas_ph = std::max(1, static_cast<int>(std::lround(o.canvas_h * scale)));
        for (auto& c : canvas) c = make_canvas();
        unbind();
    }
    using composing = options::composing;
    if (o.art == composing::in_background || (o.art == composing::automatic && !o.headless))
        background = std::make_unique<composer>(layers, soft);
    SDL_StartTextInput();
    start_ticks = SDL_GetTicks64();
}

sdl_backend::impl::~impl() {
    background.reset();  // its job under way finishes first
    if (counted) SDL_StopTextInput();
    sprites.clear();
    targets.clear();
    fonts.clear();
    scaled_fonts.clear();  // their textures and fonts go before the renderer and SDL_ttf
    for (auto& [key, f] : sized_fonts) TTF_CloseFont(f.font);
    sized_fonts.clear();
    forget_composite();
    for (auto& c : canvas) c.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    soft_canvas.reset();
    if (window) SDL_DestroyWindow(window);
    if (ttf_started) TTF_Quit();
    if (counted) {
        if (--live_backends == 0) {
            IMG_Quit();
            SDL_Quit();
        } else {
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        }
    }
}

sdl_backend::sdl_backend(const options& opts) : impl_(std::make_unique<impl>()) {
    const stop_signals_blocked main_thread_only;  // for the threads of SDL, the GPU driver and the composer
    impl_->start(opts);
    impl_->parts_started = 4;
}

sdl_backend::sdl_backend(const options& opts, in_parts_t) : impl_(std::make_unique<impl>()) {
    const stop_signals_blocked main_thread_only;
    impl_->start_sdl(opts);
    impl_->parts_started = 1;
}

bool sdl_backend::start_next() {
    auto& m = *impl_;
    const stop_signals_blocked main_thread_only;
    if (m.parts_started == 1)
        m.start_window();
    else if (m.parts_started == 2)
        m.start_renderer();
    else if (m.parts_started == 3)
        m.start_canvases();
    else
        return true;
    return ++m.parts_started == 4;
}

// A GPU renderer makes each of its programs at the first draw that needs it, and waits there for the GPU
// to compile and link it (the first waits for every shader the renderer compiled as it started): a wait
// of the first frame's otherwise. Here each is made by a draw into a pixel of its own. The programs: a
// plain colour (rectangles, lines), and pictures in the two formats that sprites, glyphs and canvases
// come in (ARGB8888, and RGBA32 for a level drawn scaled, flipped or tinted).
bool sdl_backend::make_gpu_program() {
    auto& m = *impl_;
    if (m.gpu_programs_made < impl::gpu_programs) m.make_gpu_program(m.gpu_programs_made++);
    return m.gpu_programs_made == impl::gpu_programs;
}

void sdl_backend::impl::make_gpu_program(int which) {
    if (soft) return;
    texture_ptr into(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 1, 1));
    if (!into || SDL_SetRenderTarget(renderer, into.get()) != 0) return;  // the first frame makes it then
    texture_ptr from;
    if (which == 0) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderFillRect(renderer, nullptr);
    } else {
        const Uint32 format = which == 1 ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA32;
        from.reset(SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, 1, 1));
        if (from) SDL_RenderCopy(renderer, from.get(), nullptr, nullptr);
    }
    SDL_RenderFlush(renderer);
    unbind();
}

sdl_backend::~sdl_backend() { finish_pictures(); }

}  // namespace platform::sdl
