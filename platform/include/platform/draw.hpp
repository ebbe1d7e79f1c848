#pragma once
// The draw state (colour, alpha, font, text alignment) and the drawing calls that read it.
// Every call forwards to the backend installed with set_backend.
#include "platform/backend.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

void set_backend(backend* gfx);  // not owned; must outlive every call below
backend& gfx();                  // asserts that one is installed

struct draw_state {
    colour col = 16777215;
    double alpha = 1;
    int font = 0;
    int halign = 0;  // 0 left, 1 centre, 2 right
    int valign = 0;  // 0 top, 1 middle, 2 bottom
};
draw_state& state();

inline void draw_set_colour(colour c) { state().col = c; }
inline colour draw_get_colour() { return state().col; }
inline void draw_set_alpha(double a) { state().alpha = a; }
inline double draw_get_alpha() { return state().alpha; }
inline void draw_set_font(int font) { state().font = font; }
inline int draw_get_font() { return state().font; }
inline void draw_set_halign(int h) { state().halign = h; }
inline void draw_set_valign(int v) { state().valign = v; }

// Text in the current font. "#" starts a new line in every call here.
double string_width(std::string_view utf8);   // the widest line
double string_height(std::string_view utf8);  // line height times the number of lines
// The height of one line of the current font.
double text_height();
void draw_text(double x, double y, std::string_view utf8);
// Plain wrapped text: words wrap at wrap_width (-1: only at "#"); line_sep -1 is the font's line height.
void draw_text_ext(double x, double y, std::string_view utf8, double line_sep, double wrap_width);
// The lines of plain text in a font of the backend: "#" starts a new line, and words wrap greedily at
// spaces within wrap_width (-1: only at "#"); a word wider than the width stands alone on its line.
std::vector<std::string> wrap_plain_text(backend& g, int font, std::string_view text, double wrap_width);

// Sprites. frame -1 means the current animation frame of the object being drawn.
void draw_sprite_ext(int sprite, int frame, double x, double y, double xscale = 1, double yscale = 1,
                     colour blend = 16777215, double alpha = 1);
inline void draw_sprite(int sprite, int frame, double x, double y) { draw_sprite_ext(sprite, frame, x, y); }
void draw_sprite_part_ext(int sprite, int frame, double left, double top, double w, double h, double x, double y,
                          double xscale, double yscale, colour blend, double alpha);
int sprite_width(int sprite);
int sprite_height(int sprite);
double sprite_xorigin(int sprite);
double sprite_yorigin(int sprite);
int sprite_frames(int sprite);
// The animation frame of the object whose handler is running, 0 outside any object.
int current_frame();

// Shapes in the current colour and alpha.
void draw_rectangle(double x1, double y1, double x2, double y2);  // filled
void draw_line_width(double x1, double y1, double x2, double y2, double width);

// Render targets.
int surface_create(int w, int h);  // -1 when none can be made
bool surface_exists(int id);
void surface_free(int id);
bool surface_set_target(int id);
void surface_reset_target();
void draw_clear_alpha(colour c, double alpha);
void draw_surface(int id, double x, double y);  // at the current alpha
int surface_width(int id);
int surface_height(int id);
int sprite_create_from_surface(int id, int x, int y, int w, int h, bool smooth, double xorigin, double yorigin);

}  // namespace platform
