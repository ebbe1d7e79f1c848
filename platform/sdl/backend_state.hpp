#pragma once
// The state of the SDL backend, shared by its sources: each of them implements one concern of
// sdl_backend on this one record (canvas and presenting, the calls kept to the end of a frame, text,
// sprites, shapes, render targets, the cache cap, window events, messages, clock and services).
#include "composer.hpp"
#include "platform/letterbox.hpp"
#include "platform/sdl_backend.hpp"
#include "sdl_internal.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <future>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::sdl {

namespace detail {

struct texture_deleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using texture_ptr = std::unique_ptr<SDL_Texture, texture_deleter>;

// SDL_Quit ends every subsystem at once, so only the last backend alive calls it.
inline int live_backends = 0;

// Pixels that come zeroed, for a target drawn into by hand (a new target is clear). On Linux their pages
// are made at once, up to a size: a text's picture touches nearly every page of its pixels.
struct zeroed_free {
    std::size_t bytes = 0;
    void operator()(Uint32* p) const;
};
using zeroed_pixels = std::unique_ptr<Uint32, zeroed_free>;
// Null when there is no memory for them.
zeroed_pixels make_zeroed_pixels(std::size_t count);

// Positions far beyond any canvas, or no numbers at all, draw nothing: SDL would make ints of them.
inline bool usable(double v) { return std::isfinite(v) && std::abs(v) < 1e7; }

// The software renderer names no largest texture, so a mistaken size would take gigabytes.
constexpr int largest_side = 16384;
constexpr long long largest_area = 8192LL * 8192;

// One drawing call onto the canvas, kept until the end of the frame: a frame whose calls are those of the
// last frame shown would draw the same picture, so it is neither drawn nor presented. Sprites carry the
// level they are drawn from, and targets the version of their pixels, so that a new level or new pixels
// count as a change.
struct canvas_call {
    enum class kind : std::uint8_t { text, sprite, sprite_part, rect, line, clear, target };
    kind type = kind::clear;
    int id = 0, frame = 0;       // font, sprite or target; the sprite's frame
    std::uint64_t version = 0;   // a target's pixels
    std::array<double, 10> v{};  // the call's numbers, in the order of its arguments
    colour col = 0;
    double alpha = 1, level = 0;
    int halign = 0, valign = 0;
    std::size_t text_at = 0, text_len = 0;  // in the frame's text
    bool operator==(const canvas_call&) const = default;
};

struct canvas_calls {
    std::vector<canvas_call> calls;
    std::string text;
    bool operator==(const canvas_calls&) const = default;
    void clear() {
        calls.clear();
        text.clear();
    }
};

// A picture on its way to the user (share.cpp): its drawing kept when it was asked for, then drawn into
// a target of its own a slice at a time at the ends of frames, once the art it needs is composed.
struct picture_job {
    int w = 0, h = 0;
    double scale = 1;
    std::string name, folder;  // no folder: the browser's page shares it
    std::function<void(const share_outcome&)> done;
    canvas_calls calls;
    std::vector<level_id> awaited;  // levels asked of the composer for it
    int target = -1;
    std::size_t drawn = 0;  // calls drawn into the target so far
    int rows = 0;           // rows read back so far
    zeroed_pixels argb;
};
// What of the end of a frame a picture on its way may take; the frame's own work comes well within the
// rest of 16.7 ms.
constexpr double picture_budget_ms = 4;

}  // namespace detail

using namespace detail;

struct sdl_backend::impl {
    struct level_rec {
        texture_ptr tex;     // made when first drawn through the renderer
        surface_ptr pixels;  // software, until a texture is made: ARGB8888, blended by hand where drawn 1:1
        std::size_t bytes = 0;
        std::uint64_t used = 0;  // the frame it was last drawn in
        bool opaque = false;     // every pixel's alpha is 255
    };
    struct sprite_rec {
        sprite_def def;
        int width = 0, height = 0, frames = 0;
        double xorigin = 0, yorigin = 0;
        std::unordered_map<std::uint64_t, level_rec> levels;  // by level_key: composed when first drawn
        surface_ptr copy;  // a sprite made from a render target: its pixels, kept to survive a device reset
        texture_ptr copy_tex;
        bool smooth = true;
        // The last few scales it was drawn at, each with the frames in a row it was: see steady_level.
        struct drawn_at {
            double scale = 0;
            int frames = 0;
            std::uint64_t seen = 0;  // the last frame
        };
        std::array<drawn_at, 4> recent{};
        int id = 0;
        std::uint64_t generation = 0;  // of its definition: a level composed for an older one is dropped
    };
    struct target_rec {
        texture_ptr tex;  // software: made only once something but text or a clear is drawn into it
        // Software, until then: its pixels are these, text blended straight into them, as on the canvas;
        // SDL would draw each glyph through its triangle rasteriser and we would read the result back.
        zeroed_pixels own;
        surface_ptr own_surface;  // over `own`
        int w = 0, h = 0;         // logical
        int pw = 0, ph = 0;       // its pixels: the logical size at the scale it was made at
        double scale = 1;
        // Software: its pixels as last read back, for blending onto the canvas; stale once it is pushed.
        sparse_picture copy;
        bool copy_fresh = false;
        std::uint64_t version = 0;  // counts the times it was drawn into
    };
    struct scaled_atlas {
        std::unique_ptr<font_atlas> atlas;
        std::uint64_t used = 0;
    };
    struct open_font {
        TTF_Font* font = nullptr;
        std::uint64_t used = 0;
    };

    options opts;
    double scale = 1;                  // output pixels per logical pixel
    int out_w = 0, out_h = 0;          // the output (window or headless) in pixels
    int canvas_pw = 0, canvas_ph = 0;  // the canvas in pixels: the logical canvas times scale
    int asked_w = 0, asked_h = 0;      // headless: the output size asked for by resize
    bool counted = false, ttf_started = false;
    SDL_Window* window = nullptr;  // none when headless
    Uint64 frame_fit_until = 0;    // ticks until which the window waits to be framed (window_place.cpp)
    SDL_Renderer* renderer = nullptr;
    int max_texture_w = 0, max_texture_h = 0;  // 0: no limit
    int drawing = 0, finished = 1;             // which canvas is which
    std::array<texture_ptr, 2> canvas;         // accelerated
    bool soft = false;                         // software: the canvas is soft_canvas over soft_pixels
    std::array<std::vector<Uint32>, 2> soft_pixels;
    // The canvas not drawn first, made black beside start-up (see make_soft_canvas); after soft_pixels,
    // so that it is waited for before they go.
    std::future<void> other_canvas;
    void other_canvas_ready();
    surface_ptr soft_canvas;
    Uint64 start_ticks = 0;
    std::uint64_t frames_shown = 0;  // finished frames: the headless clock

    // The bytes of each font opened at other scales, read once: FreeType reads a glyph's outline from its
    // font's stream whenever it loads one, and from a file every such read was a seek and a read.
    std::map<std::string, std::string> font_files;
    TTF_Font* font_from_file(const std::string& file, int size, unsigned dpi);
    std::vector<std::unique_ptr<font_atlas>> fonts;  // by font id, at the logical size: the metrics
    std::vector<font_def> font_defs;
    std::map<std::pair<int, long>, scaled_atlas> scaled_fonts;  // (font, 64ths of a pixel) at other scales
    std::map<std::pair<int, int>, open_font> sized_fonts;       // (font, 64ths of a pixel) for composing sprites
    std::size_t level_bytes = 0;                                // of every composed sprite level
    // Software: a scaled sprite stretched into these before it is blended, kept while frames use it.
    scratch_pixels stretched;
    std::uint64_t stretched_used = 0;

    std::unordered_map<int, sprite_rec> sprites;
    int next_copy_sprite = 1000;
    std::uint64_t next_generation = 1;
    svg_files svgs;                        // every SVG defined, read once
    layer_cache layers{6u << 20};          // pictures of the SVGs under many frames
    std::unique_ptr<composer> background;  // composes away from the frame, when it does
    std::uint64_t levels_arrived = 0;      // levels the composer has finished
    std::deque<composer::result> arrived;  // finished, to be installed by take_composed
    bool composing(const level_id& id) const;
    struct warm_request {
        int sprite = 0;
        std::uint64_t generation = 0;
        int frame = 0;
        double level = 0;
    };
    std::deque<warm_request> warm_queue;  // prepare_sprite's, not yet sent to the composer
    // The backdrop composed beside start-up (options::backdrop), until the first frame takes it.
    struct backdrop_ahead {
        std::uint64_t key = 0;
        bool for_soft = false;
        std::future<ready_level> picture;
    } backdrop;
    void compose_backdrop_ahead(int out_w, int out_h);
    void take_backdrop();
    void send_warm_requests();
    bool first_frame_waits = false;  // see hold_first_frame_for_art
    bool held_for_art = false;       // the frame's calls wait in `pending` for their art
    // True when every level the kept calls draw is composed; the missing ones are asked of the composer.
    bool kept_art_composed();

    std::unordered_map<int, target_rec> targets;  // live ones only: lost and freed ids are absent
    int next_target = 1;
    std::vector<int> stack;
    bool sink_lost = false;  // the target on top of the stack is gone: draws go nowhere until its pop
    bool bound = false;      // the renderer points at what the stack says; see ready()

    std::vector<Uint32> frame_pixels;  // ARGB of the finished canvas texture, read back on demand
    bool frame_pixels_valid = false;
    bool lost_event_pending = false;
    bool finger_down = false;
    SDL_FingerID finger = 0;
    struct opener {  // a program started to open a URL, until it exits
        int pid = 0;
        std::string url;
        Uint64 verdict_by = 0;  // ticks: a failure later than this is not the link's (services.cpp)
    };
    std::vector<opener> openers;
    void watch_openers(sdl_backend& self);
    std::string message;  // shown over the canvas when the system has no message box for it
    SDL_Scancode message_key = SDL_SCANCODE_UNKNOWN;  // a key pressed while it is up, which may close it
    bool message_takes(const SDL_Event& ev);

    // The frame's calls onto the canvas, and those of the last frame shown (see canvas_call).
    canvas_calls pending, shown;
    bool shown_valid = false;  // shown holds every call of the picture on screen
    bool replaying = false;    // pending calls are being drawn now
    bool direct = false;       // this frame draws as it goes: something needed the canvas before its end
    bool typing = false;       // Backspace erases instead of going Back (backend::begin_typing)
    bool must_draw = true;     // the picture on screen is stale or gone (new size, exposed, lost targets)
    bool presented = false;    // the last finished frame was drawn and presented
    bool stood_in = false;     // the frame drew some sprite from a stand-in level, or left it out
    std::uint64_t frames_presented = 0;
    std::vector<int> pending_targets;  // targets that pending calls draw

    std::deque<picture_job> pictures;  // to be shared, in the order asked
    picture_job* recording = nullptr;  // share_picture's drawing is being kept for it
    std::size_t recording_depth = 0;   // the target stack's depth then: what is drawn at it is the picture's
    bool records() const { return recording && stack.size() == recording_depth; }
    double picture_level(sprite_rec& r, int frame, double xs, double ys);

    // True when the call is kept for the end of the frame (or for a picture) instead of drawn now; `fill`
    // describes it.
    template <class F>
    bool keep(F&& fill) {
        if (!records() && (replaying || direct || !stack.empty() || !opts.skip_unchanged)) return false;
        canvas_call c;
        fill(c);
        (records() ? recording->calls : pending).calls.push_back(c);
        return true;
    }
    std::size_t keep_text(std::string_view t) {
        std::string& text = (records() ? recording->calls : pending).text;
        const std::size_t at = text.size();
        text.append(t);
        return at;
    }
    bool draws_kept_target(int id) const {
        return std::find(pending_targets.begin(), pending_targets.end(), id) != pending_targets.end();
    }
    void canvas_begin();
    void rasterise_kept_text();
    // What the frame's first drawing onto the canvas holds back for one call: the clear, which an opaque
    // picture over the whole canvas makes needless, and on the software canvas that picture, which a veil
    // over the whole canvas is then folded into: one pass over the canvas's pixels instead of three.
    struct held_canvas {
        bool clear = false;
        const SDL_Surface* picture = nullptr;  // opaque, drawn 1:1 with its corner at (x, y)
        int x = 0, y = 0;
    } held;
    void draw_held();
    // The canvas as it stood after the first calls of a frame that the frame before had drawn
    // too (a screen's background, veil and logo), so that the next frame that starts with them starts from
    // one copy of it and draws only what follows. Anything that may change what those calls draw (a sprite
    // or font defined again, targets lost, a new scale) forgets it.
    struct kept_composite {
        std::vector<Uint32> pixels;     // software
        texture_ptr tex;                // accelerated
        canvas_calls calls;             // those it holds, their text included; none: no composite
        std::size_t shared_before = 0;  // the calls the last frame began with as the one before it did
    } composite;
    std::size_t start_from_composite();
    void keep_composite(std::size_t calls);
    void forget_composite() { composite = {}; }
    bool covers_canvas(const SDL_FRect& dst) const;
    double replay_level = 0;  // the level of the sprite call being replayed
    bool keep_sprite(canvas_call::kind k, sprite_rec& r, int id, int frame, std::initializer_list<double> v,
                     double xs, double ys, colour blend, double alpha);
    double drawn_level(sprite_rec& r, int frame, double xs, double ys);
    double sprite_level(sprite_rec& r, int frame, double xs, double ys);

    // Start-up in its four parts, which a host may take in turns (sdl_backend::start_next): SDL, the
    // window, the renderer (in the browser the WebGL context), then the canvases and the composer.
    void start(const options& o);
    void start_sdl(const options& o);
    void start_window();
    void start_renderer();
    void start_canvases();
    int parts_started = 0;
    static constexpr int gpu_programs = 3;  // see sdl_backend::make_gpu_program
    void make_gpu_program(int which);
    int gpu_programs_made = 0;
    void open_window(bool sized);
    void fit_window_to_frame();
    ~impl();

    texture_ptr make_canvas();
    void make_soft_canvas();
    void size_soft_canvas();
    void present_soft();
    SDL_Rect canvas_place(int ow, int oh) const;
    void output_size(int& w, int& h);
    void use_output(int w, int h);
    void bind();
    void unbind();
    bool ready(bool draw_held_now = true);
    double view_scale();
    int font_slot(int id);
    font_atlas* drawn_font(int id, double s, bool* opened = nullptr);  // opened: set when it opened one now
    TTF_Font* sized_font(int id, double scale);
    level_rec& composed_level(sprite_rec& r, int frame, double level);
    double level_to_draw(sprite_rec& r, int frame, double level, double drawn);
    compose_job prepare(const sprite_rec& r, int frame, double level);
    texture_ptr texture_from(const sprite_rec& r, SDL_Surface* pixels);
    void fill_level(level_rec& slot, const sprite_rec& r, ready_level composed);
    void compose_missing(const std::vector<canvas_call>& calls);
    SDL_Texture* level_tex(level_rec& slot, const sprite_rec& r);
    bool sample_for_draw(SDL_Texture* t, const SDL_FRect& dst, bool one_to_one, bool smooth, bool opaque);
    void take_composed();
    double steady_level(sprite_rec& r, double drawn, double s);
    std::size_t cache_bytes() const;
    void trim_caches();
    void draw_region(sprite_rec& r, int frame, double l, double t, double w, double h, double ax, double ay,
                     double xs, double ys, colour blend, double alpha, bool whole, double level);
    void drop_targets();
    bool read_back(target_rec& r);
    target_rec* own_top();  // the target drawn into now, while its pixels are our own
    bool give_to_renderer(target_rec& r);
    void reset_device();
    const Uint32* finished_frame();
    void fill_soft_canvas(SDL_Color c);
    void window_extent(int& w, int& h);

    // What of the shown frame reaches into the letterbox's bars (bars.cpp).
    struct bar_layer {
        sprite_rec* backdrop = nullptr;  // mirrored around the canvas; none: a fill of the whole output
        int frame = 0;
        double level = 0;
        colour col = 0;
        double alpha = 1;
        bool blend = true;  // a fill blended over (a veil), or set (a clear)
    };
    std::vector<bar_layer> bar_layers();
    // The bars around the canvas placed at `canvas_rect`: through the renderer onto the whole output, or
    // by hand into an ARGB8888 surface of the output's size, leaving the canvas's place alone.
    void draw_bars(const SDL_Rect& canvas_rect);
    void paint_bars(SDL_Surface* out, const SDL_Rect& canvas_rect);
    std::vector<Uint32> page_pixels;  // the browser's software output, bars and canvas
    point to_canvas(double wx, double wy);
};

// The pixels (w x h ARGB8888) as PNG bytes, opaque. Throws std::runtime_error with SDL's reason.
std::string encode_png(const std::uint32_t* argb, int w, int h);

// Pictures on their way to the user (share.cpp): the outcomes of those whose encoding and writing have
// ended, handed to their callers at the start of a frame.
void run_finished_shares();

}  // namespace platform::sdl
