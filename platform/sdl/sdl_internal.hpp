#pragma once
// Internals of the SDL backend shared by its sources: UTF-8 decoding, colour conversion, the glyph
// atlas of one font, pictures blended by hand and the composing of sprite frames.
#include "platform/assets.hpp"
#include "platform/types.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/utf8.hpp"

namespace platform::sdl::detail {

// --- UTF-8 --------------------------------------------------------------------------------------

// The code point starting at s[i]; advances i. Decoded as the engine decodes, so that widths agree.
inline char32_t next_code_point(std::string_view s, std::size_t& i) {
    const utf8::decoded d = utf8::decode_at(s, i);
    i += d.len;
    return d.cp;
}

// --- colour -------------------------------------------------------------------------------------

inline Uint8 alpha_byte(double alpha) {
    if (!(alpha > 0)) return 0;  // also NaN
    if (alpha >= 1) return 255;
    return static_cast<Uint8>(alpha * 255 + 0.5);
}

inline SDL_Color sdl_colour(colour c, double alpha) {
    return SDL_Color{static_cast<Uint8>(colour_red(c)), static_cast<Uint8>(colour_green(c)),
                     static_cast<Uint8>(colour_blue(c)), alpha_byte(alpha)};
}

// --- glyph atlas --------------------------------------------------------------------------------

// How glyph coverage is blended into a surface of our own: as the software canvas blends text (each
// channel's sum divided by 255, rounded), or as SDL's triangle blit draws a glyph's quad into a render
// target (the colour premultiplied, each division by 255 rounded down), so that a cached picture made
// from our own pixels is the one SDL would have made.
enum class glyph_rule { canvas, target };

// One font at one pixel size: advances per code point, and glyphs rasterised once each into shelf-packed
// atlas pages. Owns the TTF_Font and the page textures. With keep_coverage, every page keeps its coverage
// in memory, so that strings can be blended straight into a surface (see blend_into), and makes its texture
// only when a string is first drawn through the renderer.
//
// The same font at another scale is an atlas of its own, but a line keeps the pen positions of the
// logical-size atlas (`pens`), times the scale: so a line at any scale is exactly scale times as wide.
class font_atlas {
public:
    // With `measure`, advances are that font's times measure_scale: the same face opened far larger, so
    // that they keep their fractions of a pixel (SDL_ttf gives whole pixels). Owns both fonts.
    font_atlas(SDL_Renderer* renderer, TTF_Font* font, bool keep_coverage, TTF_Font* measure = nullptr,
               double measure_scale = 1);
    ~font_atlas();
    font_atlas(const font_atlas&) = delete;
    font_atlas& operator=(const font_atlas&) = delete;

    float advance(char32_t cp) { return measured(cp).advance; }
    // Rasterises the glyphs of the line that are not in the atlas yet, as drawing it would; true once all
    // are. The font's first glyph is a call of its own: shaping it first makes HarfBuzz's plan for the face.
    bool prepare(std::string_view utf8);
    double width(std::string_view utf8);
    int height() const { return height_; }
    int ascent() const { return ascent_; }
    int page_count() const { return static_cast<int>(pages_.size()); }
    std::size_t bytes() const;  // pages' coverage and textures

    // Draws one line with its line box's top-left corner at (x, y), rounded to whole pixels, its glyphs at
    // `scale` times the pens of `pens`: one SDL_RenderGeometry call per atlas page used.
    void draw(double x, double y, std::string_view utf8, SDL_Color col, font_atlas& pens, double scale);
    void draw(double x, double y, std::string_view utf8, SDL_Color col) { draw(x, y, utf8, col, *this, 1); }
    // Rasterises the line's glyphs now, so that drawing it later changes no page texture. A GPU renderer
    // that a texture is changed under, while queued draws still read it, first waits for them all.
    void rasterise_line(std::string_view utf8);
    // The same picture blended by hand into an ARGB8888 surface, as SDL's blend mode would. SDL's software
    // renderer blits each glyph with a generic colour-modulating loop; this is several times faster.
    // Needs keep_coverage.
    void blend_into(SDL_Surface* dst, double x, double y, std::string_view utf8, SDL_Color col, font_atlas& pens,
                    double scale, glyph_rule rule = glyph_rule::canvas);
    void blend_into(SDL_Surface* dst, double x, double y, std::string_view utf8, SDL_Color col) {
        blend_into(dst, x, y, utf8, col, *this, 1);
    }

    // Forgets every page texture (the renderer lost them); glyphs are rasterised again when drawn.
    void drop_textures();
    // Draws through another renderer from now on; the old one's textures are forgotten.
    void use_renderer(SDL_Renderer* renderer) {
        drop_textures();
        renderer_ = renderer;
    }

private:
    struct glyph {
        float advance = 0;
        bool measured = false, rasterised = false;
        std::int16_t page = -1;                      // -1: nothing to draw (blank, control, or too big for a page)
        std::int16_t dx = 0, dy = 0;                 // ink box corner from the pen and the line top
        std::uint16_t sx = 0, sy = 0, w = 0, h = 0;  // ink box in the page
    };
    struct page {
        SDL_Texture* tex = nullptr;
        int shelf_x = 0, shelf_y = 0, shelf_h = 0;
        std::vector<Uint8> coverage;  // page_side_ squared and some slack, when kept
    };

    glyph& slot(char32_t cp);
    glyph& measured(char32_t cp);
    glyph& rasterised(char32_t cp);
    bool place(int w, int h, int& page_index, int& x, int& y);
    SDL_Texture* texture(page& p);
    double line_top(double y, const font_atlas& pens, double scale) const;

    SDL_Renderer* renderer_;
    TTF_Font* font_;
    TTF_Font* measure_;
    double measure_scale_;
    bool keep_coverage_;
    int height_ = 0, ascent_ = 0, page_side_ = 512;
    bool shaped_ = false;  // a glyph has been rendered, so the face has its shaping plan
    // Cyrillic ends below U+0500, so every character of our texts has a flat slot.
    static constexpr char32_t flat_limit = 0x500;
    std::vector<glyph> flat_;
    std::unordered_map<char32_t, glyph> others_;
    std::vector<page> pages_;
    std::vector<std::vector<SDL_Vertex>> batch_;  // per page, reused by every draw
    std::vector<int> indices_;
};

// Fills (x0, y0) - (x1, y1), whole pixels inside the surface's clip, of an ARGB8888 surface with one colour
// blended as SDL_BLENDMODE_BLEND does, through the glyphs' blending at full coverage.
void blend_fill(SDL_Surface* dst, int x0, int y0, int x1, int y1, SDL_Color col);

// The opaque ARGB8888 picture src, which covers dst with its corner at (x, y), copied onto dst with `veil`
// blended over it as blend_fill does: the pixels of a copy followed by a fill of the whole surface, in one
// pass over dst's memory instead of two.
void copy_under_veil(SDL_Surface* dst, const SDL_Surface* src, int x, int y, SDL_Color veil);

// --- pictures -----------------------------------------------------------------------------------

// Blends the ARGB8888 (straight alpha) picture src onto the ARGB8888 surface dst with its top-left corner
// at (x, y), inside dst's clip, exactly as SDL's software renderer copies such a texture 1:1 with
// SDL_BLENDMODE_BLEND, the flip (SDL_RendererFlip's bits) and `mod` as its colour and alpha modulation.
// Mirrored both ways, a card laid reversed is its upright pixels turned.
void blend_sprite(SDL_Surface* dst, const SDL_Surface* src, int x, int y, int flip = SDL_FLIP_NONE,
                  SDL_Color mod = {255, 255, 255, 255});

// One row of blend_sprite: n pixels of s blended over those of d, with `mod` as the colour and alpha
// modulation.
void blend_pixels(Uint32* d, const Uint32* s, int n, SDL_Color mod);

// The opaque ARGB8888 picture src copied onto dst with its top-left corner at (x, y), inside dst's clip:
// what blend_sprite makes of it, a row at a time by memcpy, whose stores need not read dst first.
void copy_opaque(SDL_Surface* dst, const SDL_Surface* src, int x, int y);

// The ARGB8888 canvas copied onto a window's surface with its corner at (x, y), as SDL_BlitSurface copies
// it with no blending: an ARGB8888 surface takes its pixels as they are, an RGB888 one with the alpha
// byte cleared. SDL does the latter one pixel at a time. False, drawing nothing, for any other format or
// a canvas that does not lie wholly inside the surface.
bool copy_to_window(SDL_Surface* dst, const SDL_Surface* canvas, int x, int y);

// Pixels that are written whole before they are read: grown without being cleared first, which for a
// card stretched at 2x costs more than the stretch itself.
struct scratch_pixels {
    std::unique_ptr<Uint32[]> data;
    std::size_t size = 0;
    Uint32* at_least(std::size_t n) {
        if (n > size) {
            data.reset(new Uint32[n]);
            size = n;
        }
        return data.get();
    }
    bool empty() const { return size == 0; }
    void release() { *this = {}; }
};

// The part (all of it when null) of the ARGB8888 picture src stretched onto the rectangle `to` of dst and
// blended there, as SDL's software renderer copies such a texture in its linear scale mode with `mod` as
// its colour and alpha modulation, to the bit (see stretch_blend.cpp). Where SDL's own stretch is used, it
// goes into `scratch` (grown as needed). False, drawing nothing, when the part does not lie inside src or
// either picture is not ARGB8888.
bool blend_stretched(SDL_Surface* dst, SDL_Surface* src, const SDL_Rect* part, const SDL_FRect& to, SDL_Color mod,
                     scratch_pixels& scratch);

// Every pixel of a 32-bit surface has full alpha (or it has no alpha).
bool is_opaque(const SDL_Surface* s);

// A copy of an ARGB8888 picture (a render target's pixels) for blending by hand onto a surface of our own:
// only the runs of each row that hold some non-transparent pixel are kept, so that the mostly empty
// picture of a text costs little more than its ink to draw.
struct picture_run {
    int x = 0, n = 0;    // first pixel and length in its row
    std::size_t at = 0;  // its first pixel in the kept pixels
};

class sparse_picture {
public:
    // From h rows of w pixels, `pitch` bytes apart.
    void assign(const Uint32* argb, int w, int h, int pitch);
    // Blends it onto an ARGB8888 surface with its top-left corner at the whole pixel (x, y), inside the
    // surface's clip, as SDL_BLENDMODE_BLEND does: the picture's own alpha times `alpha` over each pixel.
    void blend_into(SDL_Surface* dst, long long x, long long y, Uint8 alpha) const;

private:
    int w_ = 0, h_ = 0;
    std::vector<std::size_t> rows_;  // h_ + 1 entries: the runs of row y are runs_[rows_[y] .. rows_[y + 1])
    std::vector<picture_run> runs_;
    std::vector<Uint32> px_;  // premultiplied by their alpha
};

// --- sprite composing ---------------------------------------------------------------------------

struct surface_deleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using surface_ptr = std::unique_ptr<SDL_Surface, surface_deleter>;

// The SVG text fitted into w x h keeping its proportions, as SDL_image's IMG_LoadSizedSVG_RW draws it,
// pixel for pixel, in `format` (its RGBA32, or ARGB8888), its sides the fitted ones rounded up. It is drawn in
// `bands` of rows side by side, or when 0 in as many as its size and the helper threads suit. nullptr when nanosvg
// finds no picture in the text.
surface_ptr rasterise_svg_text(const std::string& text, int w, int h, Uint32 format = SDL_PIXELFORMAT_RGBA32,
                               int bands = 0);

// Threads besides this one that may help with a piece of work: none in the browser, where a new thread
// waits for the page's own turn to start, which a join would never give.
int helper_threads();
// work(0) to work(count - 1), on this thread and up to `helpers` others; this one takes on what threads
// that could not start would have done. Returns when all are done.
void side_by_side(std::size_t count, std::size_t helpers, const std::function<void(std::size_t)>& work);
// work(first, end) over the rows [0, rows), in up to four bands side by side when they hold enough
// `pixels` to be worth the threads (a pass over the whole canvas at 2x is several milliseconds on one
// core), else all at once on this thread.
void in_bands(int rows, long long pixels, const std::function<void(int, int)>& work);

// Gives the font of the font table at its pixel size times scale, owned by the caller of compose_frame;
// nullptr when the font is not defined.
using font_source = std::function<TTF_Font*(int font, double scale)>;

// An SVG file as read once at start-up. `shared`: more than one sprite frame draws it (a card's base and
// border under every face), so its pictures are worth keeping (see layer_cache).
struct svg_file {
    std::string path;
    std::shared_ptr<const std::string> text;
    bool shared = false;
};
using svg_files = std::unordered_map<std::string, svg_file>;  // by path

// Reads an SVG file, throwing std::runtime_error naming it when it cannot be read or holds no <svg>.
std::shared_ptr<const std::string> read_svg(const std::string& path);

// A frame of a sprite ready to be composed at one scale, on any thread: its SVG layers with their text
// and box, its text layers already typeset (SDL_ttf's fonts stay on the thread that opened them).
struct compose_layer {
    svg_file svg;         // its text empty for a text layer
    int w = 0, h = 0;     // the SVG's box, 0 following the other side
    surface_ptr typeset;  // nullptr for an empty text
    int x = 0, y = 0;     // its top-left corner
};
struct compose_job {
    std::string name;
    int w = 0, h = 0;
    std::vector<compose_layer> layers;
    std::size_t bytes() const { return static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4; }
};

// Pictures of shared SVG files by file and size, least recently used out first beyond `cap` bytes. Safe
// to use from two threads.
class layer_cache {
public:
    static constexpr long long largest_area = 512 * 512;  // pixels of a picture worth keeping
    explicit layer_cache(std::size_t cap) : cap_(cap) {}
    std::shared_ptr<SDL_Surface> find(const std::string& path, int w, int h);
    void keep(const std::string& path, int w, int h, std::shared_ptr<SDL_Surface> picture);
    std::size_t bytes() const;

private:
    struct entry {
        std::shared_ptr<SDL_Surface> picture;
        std::uint64_t used = 0;
    };
    mutable std::mutex mutex_;
    std::map<std::tuple<std::string, int, int>, entry> entries_;
    std::size_t cap_, bytes_ = 0;
    std::uint64_t tick_ = 0;
};

// Typesets the text layers and lists every layer of one frame at `scale` times its full size. Throws
// std::runtime_error when a text layer's font is not defined. Main thread only.
compose_job prepare_frame(const sprite_def& def, int frame, double scale, const font_source& fonts,
                          const svg_files& files);
// Composes a prepared frame into a new surface of `format` (RGBA32 or ARGB8888): SVG layers rasterised
// into their boxes (through `cache` for shared files), text layers laid over them in order. Any thread.
// Throws std::runtime_error naming the file when an SVG cannot be parsed.
surface_ptr compose(const compose_job& job, layer_cache& cache, Uint32 format = SDL_PIXELFORMAT_RGBA32);

// A frame composed ready to be kept: for the software canvas in ARGB8888, which it is blended from by
// hand, and whether every pixel is opaque. Any thread, so that a level composed in the background costs
// the frame that takes it nothing more.
struct ready_level {
    surface_ptr pixels;
    bool opaque = false;
};
ready_level compose_level(const compose_job& job, layer_cache& cache, bool for_software_canvas);

// Size of a sprite of w x h at a mip level's scale, never below 1 x 1.
inline int level_extent(int full, double scale) {
    const int v = static_cast<int>(full * scale + 0.5);
    return v < 1 ? 1 : v;
}

}  // namespace platform::sdl::detail
