// The draw state and the drawing calls that read it; everything else is the backend's.
#include "platform/draw.hpp"

#include "platform/runtime.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

namespace platform {
namespace {
// Borrowed, not owned: whoever installs the backend must keep it alive while anything draws or
// measures.
backend* installed = nullptr;

text_style current_style() {
    const draw_state& s = state();
    return {s.font, s.col, s.alpha, s.halign, s.valign};
}

// Calls f on each line; "#" starts a new line. Measuring allocates nothing.
template <class F>
void for_each_line(std::string_view text, F&& f) {
    std::size_t start = 0;
    // Runs one step past the end to deliver the last line. So an empty text gives one empty line,
    // and "a#" gives "a" and an empty one.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '#') {
            f(text.substr(start, i - start));
            start = i + 1;
        }
    }
}

std::vector<std::string> wrap_lines(std::string_view text, double wrap_width) {
    return wrap_plain_text(gfx(), state().font, text, wrap_width);
}

void draw_lines(double x, double y, const std::vector<std::string>& lines, double line_sep) {
    backend& g = gfx();
    text_style style = current_style();
    // A negative separation stands for the font's own line height.
    const double sep = line_sep < 0 ? g.line_height(style.font) : line_sep;
    const double block = sep * static_cast<double>(lines.size());
    // The block, not each line, is aligned vertically.
    double top = y - (style.valign == 1 ? block / 2 : style.valign == 2 ? block : 0);
    // top already allows for the alignment, so the backend must not apply it again to each line.
    style.valign = 0;
    for (const auto& line : lines) {
        g.draw_text(x, top, line, style);
        top += sep;
    }
}
}  // namespace

// Breaks at "#" and then, unless the width is negative, at spaces wherever the next word would
// pass the width. Backend and font are passed in, so the draw state has no part in it.
std::vector<std::string> wrap_plain_text(backend& g, int font, std::string_view text, double wrap_width) {
    std::vector<std::string> out;
    for_each_line(text, [&](std::string_view para) {
        if (wrap_width < 0) {
            out.emplace_back(para);
            return;
        }
        std::string line;
        std::size_t pos = 0;
        // The comparison includes the end so that an empty paragraph still takes one turn and
        // keeps its blank line.
        while (pos <= para.size()) {
            std::size_t space = para.find(' ', pos);
            if (space == std::string_view::npos) space = para.size();
            std::string_view word = para.substr(pos, space - pos);
            std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
            // A word wider than the limit is not split: with the line empty it is accepted whole
            // and stands alone.
            if (!line.empty() && g.text_width(font, candidate) > wrap_width) {
                out.push_back(line);
                line = std::string(word);
            } else {
                line = std::move(candidate);
            }
            pos = space + 1;
        }
        out.push_back(line);
    });
    return out;
}

void set_backend(backend* g) { installed = g; }

// set_backend must have been called with a backend before any drawing or measuring; the assert
// checks this only in builds that keep asserts.
backend& gfx() {
    assert(installed && "no backend installed");
    return *installed;
}

// One state shared by all callers and returned by reference, so a change lasts until the next one.
// Code that needs its own settings for a while copies the state and writes it back.
draw_state& state() {
    static draw_state s;
    return s;
}

// The width of the widest line, in the current font; spaces do not wrap here.
double string_width(std::string_view utf8) {
    double widest = 0;
    for_each_line(utf8,
                  [&](std::string_view line) { widest = std::max(widest, gfx().text_width(state().font, line)); });
    return widest;
}

double string_height(std::string_view utf8) {
    // Counts lines as for_each_line does, so an empty text is still one line high.
    const auto lines = 1 + std::count(utf8.begin(), utf8.end(), '#');
    return gfx().line_height(state().font) * static_cast<double>(lines);
}

double text_height() { return gfx().line_height(state().font); }

void draw_text(double x, double y, std::string_view utf8) {
    // A single line goes straight to the backend with its vertical alignment intact, without
    // building a list of lines.
    if (utf8.find('#') == std::string_view::npos) {
        gfx().draw_text(x, y, utf8, current_style());
        return;
    }
    draw_lines(x, y, wrap_lines(utf8, -1), -1);
}

void draw_text_ext(double x, double y, std::string_view utf8, double line_sep, double wrap_width) {
    draw_lines(x, y, wrap_lines(utf8, wrap_width), line_sep);
}

// The frame of the instance now running, for calls that pass a negative frame. An image_index of
// 2.9 gives 2, and outside any instance the answer is 0.
int current_frame() {
    if (!has_runtime() || !rt().current()) return 0;
    return static_cast<int>(std::floor(rt().current()->image_index));
}

// Blend and alpha come from the arguments alone; the colour and alpha of the draw state are not
// used.
void draw_sprite_ext(int sprite, int frame, double x, double y, double xscale, double yscale, colour blend,
                     double alpha) {
    gfx().draw_sprite(sprite, frame < 0 ? current_frame() : frame, x, y, xscale, yscale, blend, alpha);
}

void draw_sprite_part_ext(int sprite, int frame, double left, double top, double w, double h, double x, double y,
                          double xscale, double yscale, colour blend, double alpha) {
    gfx().draw_sprite_part(sprite, frame < 0 ? current_frame() : frame, left, top, w, h, x, y, xscale, yscale,
                           blend, alpha);
}

int sprite_width(int sprite) { return gfx().sprite(sprite).width; }
int sprite_height(int sprite) { return gfx().sprite(sprite).height; }
double sprite_xorigin(int sprite) { return gfx().sprite(sprite).xorigin; }
double sprite_yorigin(int sprite) { return gfx().sprite(sprite).yorigin; }
int sprite_frames(int sprite) { return gfx().sprite(sprite).frames; }

void draw_rectangle(double x1, double y1, double x2, double y2) {
    gfx().fill_rect(x1, y1, x2, y2, state().col, state().alpha);
}

void draw_line_width(double x1, double y1, double x2, double y2, double width) {
    gfx().draw_line(x1, y1, x2, y2, width, state().col, state().alpha);
}

int surface_create(int w, int h) { return gfx().target_create(w, h); }
// A negative id means no surface and is answered here, without asking the backend.
bool surface_exists(int id) { return id >= 0 && gfx().target_exists(id); }
void surface_free(int id) {
    if (id >= 0) gfx().target_free(id);
}
bool surface_set_target(int id) { return gfx().target_push(id); }
void surface_reset_target() { gfx().target_pop(); }
void draw_clear_alpha(colour c, double alpha) { gfx().clear(c, alpha); }
// Takes the alpha of the draw state but not its colour.
void draw_surface(int id, double x, double y) { gfx().draw_target(id, x, y, state().alpha); }
int surface_width(int id) { return gfx().target_width(id); }
int surface_height(int id) { return gfx().target_height(id); }
int sprite_create_from_surface(int id, int x, int y, int w, int h, bool smooth, double xorigin, double yorigin) {
    return gfx().sprite_from_target(id, x, y, w, h, smooth, xorigin, yorigin);
}

}  // namespace platform
