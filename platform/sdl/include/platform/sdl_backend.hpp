#pragma once
// The SDL2 backend: a resizable window with the canvas letterboxed into it, or headless (the offscreen
// video driver and the software renderer, no window). Glyphs come from one atlas per font and scale;
// strings are drawn as batched quads, or, on a software canvas, blended straight from the atlas. No texture
// is ever made per string or per frame.
//
// Callers draw in logical pixels (the canvas size); the backend draws at the output's own pixels: at the
// letterbox scale s of the window's pixel size, or headless of the output size asked for. Text keeps the
// metrics of its logical size at every s.
#include "platform/backend.hpp"

#include <cstddef>
#include <memory>
#include "platform/assets.hpp"

#include <string>

struct SDL_Renderer;

namespace platform::sdl {

struct opened_font;  // assets_ahead.hpp

namespace detail {
struct canvas_call;
}

struct options {
    bool headless = false;
    int canvas_w = 720, canvas_h = 1280;
    std::string title = "Таро";
    // Headless: the output in pixels (0: the canvas size). Windowed: the first window size (0: one that
    // fits the display).
    int output_w = 0, output_h = 0;
    // Where art is composed. In the background, a frame never waits for it: until a level is composed the
    // nearest one composed is drawn, scaled, and prepare_sprite warms levels ahead. Inline, every level is
    // composed when first drawn, so that a scripted run draws the same pictures at every frame however
    // fast the machine is. automatic: in the background with a window, inline headless.
    enum class composing { automatic, in_background, in_line };
    composing art = composing::automatic;
    // A frame that would draw what the last one showed is neither drawn nor presented. Benchmarks that
    // time drawing turn it off.
    bool skip_unchanged = true;
    // With skip_unchanged, such a frame is drawn and presented all the same, from the calls it kept:
    // benchmarks that time a screen at rest as the program draws it.
    bool draw_unchanged = false;
    // A sprite the size of the canvas, of pictures only, that the first frame draws whole at its own size
    // (a backdrop), with its id: composed at the output's scale on a thread while the renderer starts, the
    // longest part of a window's start-up. -1: none.
    int backdrop_id = -1;
    sprite_def backdrop{};
};

// Empty when a window can be opened (SDL_VIDEODRIVER is set, or DISPLAY or WAYLAND_DISPLAY names a display
// that opens); otherwise what stands in the way, such as "cannot open the display ':5'".
std::string display_problem();

class sdl_backend final : public backend {
public:
    // Throws std::runtime_error with a clear message when SDL, the window or the renderer fail.
    explicit sdl_backend(const options& opts);
    // Started in parts, for a host that spreads start-up over turns of its event loop: SDL now, then at
    // each start_next the window, the renderer and the canvases. Nothing draws before.
    struct in_parts_t {};
    static constexpr in_parts_t in_parts{};
    sdl_backend(const options& opts, in_parts_t);
    // Starts the next part; true once the backend is whole.
    bool start_next();
    // Makes the next of the GPU renderer's programs, which its first draws would otherwise wait for; true
    // once all are made (at once on a software canvas). For a host's start-up turns, a while after the
    // renderer started, by when the GPU has compiled its shaders.
    bool make_gpu_program();
    ~sdl_backend() override;

    void define_font(int id, const font_def& def) override;
    // The same with the font already opened (see assets_ahead.hpp).
    void define_font(int id, const font_def& def, opened_font font);
    void define_sprite(int id, const sprite_def& def) override;

    double text_width(int font, std::string_view utf8) override;
    double line_height(int font) override;
    void draw_text(double x, double y, std::string_view utf8, const text_style& style) override;
    // Opens the font at the output's scale and rasterises the line's glyphs into its atlas, over a few calls.
    bool prepare_text(int font, std::string_view utf8) override;

    sprite_info sprite(int id) override;
    void prepare_sprite(int id, int frame, double scale) override;
    void draw_sprite(int id, int frame, double x, double y, double xscale, double yscale, colour blend,
                     double alpha) override;
    void draw_sprite_part(int id, int frame, double left, double top, double w, double h, double x, double y,
                          double xscale, double yscale, colour blend, double alpha) override;

    void fill_rect(double x1, double y1, double x2, double y2, colour col, double alpha) override;
    void draw_line(double x1, double y1, double x2, double y2, double width, colour col, double alpha) override;

    int target_create(int w, int h) override;
    bool target_exists(int id) override;
    void target_free(int id) override;
    bool target_push(int id) override;
    void target_pop() override;
    void clear(colour col, double alpha) override;
    void draw_target(int id, double x, double y, double alpha) override;
    int target_width(int id) override;
    int target_height(int id) override;
    int sprite_from_target(int id, int x, int y, int w, int h, bool smooth, double xorigin,
                           double yorigin) override;
    void lose_all_targets() override;
    void share_picture(int w, int h, double scale, const std::function<void()>& draw, const std::string& name,
                       std::function<void(const share_outcome&)> done) override;
    // The device came back after being lost with all it held (a WebGL context restored): a new renderer
    // replaces the old one, everything drawn is made again on it, and render targets are lost as on a
    // device reset. Nothing to do on a software canvas.
    void renew_renderer();

    void begin_frame() override;
    void end_frame() override;
    // The program's first frame is not shown until the art it draws is composed in the background, so
    // that no frame composes art inline: for a host whose event loop must never wait (the browser). Its
    // calls are kept meanwhile, and drawn as they were made once their art is there.
    void hold_first_frame_for_art();
    // True once the last frame is shown; else it still waits for its art, of which what the composer
    // has finished is taken now.
    bool show_held_frame();
    void poll_events(std::vector<input_event>& out) override;
    double now_ms() override;
    void open_url(std::string_view url) override;
    void show_message(std::string_view text) override;
    void save_screenshot(const std::string& png_path) override;
    void begin_typing(double x, double y, double w, double h, std::string_view text) override;
    void end_typing() override;
    bool offer_file(std::string_view name, std::string_view type, std::string_view bytes) override;
    bool ask_for_file(std::string_view type, std::function<void(std::string)> chosen) override;

    // Reads back one pixel, in output pixels, of the last finished frame (tests): red | green << 8 | blue << 16 |
    // alpha << 24.
    unsigned pixel(int x, int y);
    // The renderer everything is drawn with, for benchmarks that draw beside the backend. Its target is
    // the backend's own business between calls.
    SDL_Renderer* sdl_renderer();

    // A new output size in pixels: headless, from the next frame on; windowed, the window's size. A new
    // scale loses every render target (their pixels are at the old one), as a device reset would.
    void resize(int w, int h);
    double output_scale() const override;  // output pixels per logical pixel
    int frame_width() const;               // the drawn canvas in pixels: screenshots and pixel() have this size
    int frame_height() const;
    // Composed sprite levels, glyph atlases and the software canvas's kept composite. After each frame the least recently drawn of them are
    // evicted until the total is within cache_cap, keeping what that frame drew.
    std::size_t cache_bytes() const;
    // Frames drawn and presented since start; the others drew what was already shown.
    std::uint64_t frames_presented() const;
    bool frame_presented() const override;
    bool frame_complete() const override;
    static constexpr std::size_t cache_cap = 48u << 20;

    struct impl;

private:
    // The calls kept for the end of the frame: drawn there, or at once when something needs the canvas
    // earlier (a target they draw is drawn into again or freed).
    void replay_kept();
    void replay_call(const detail::canvas_call& c, std::string_view text);
    void draw_kept_now();
    void show_kept();
    void present();
    // The picture first in line to be shared (share.cpp): once its art is composed, drawn and read back a
    // slice at a time for up to budget_ms, then handed to the encoder.
    void advance_pictures(double budget_ms);
    // Makes what is left of them at once, on the way out: a picture asked for just before the program ends
    // is kept all the same.
    void finish_pictures() noexcept;
    void draw_message();

    std::unique_ptr<impl> impl_;
};

}  // namespace platform::sdl
