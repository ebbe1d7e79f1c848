#pragma once
// What every showcase screen shares: the canvas, the asset numbers, the runtime's colour and alignment
// constants that captions name, the two web addresses, and the plain-text labels.
#include "platform/runtime.hpp"
#include "platform/types.hpp"

#include <string>
#include <string_view>

namespace showcase {

// Landscape: the examples reach x ~ 880 and labels wrap at 850, which a portrait 720 would cut.
constexpr int canvas_w = 1024;
constexpr int canvas_h = 768;

// Fonts and sprites; the numbers are part of the markup the examples write.
constexpr int f_norm = 0, f_big = 1, f_norm_italic = 2, f_norm_bold = 3;
constexpr int f_label = 8;  // f_norm with lining figures, for the labels
constexpr int s_keys = 0, s_coin = 1, s_cherry = 2, s_cherries = 3, s_world = 4;

// The names captions use for colours and alignments.
constexpr platform::colour c_black = 0, c_red = 255, c_green = 32768, c_lime = 65280, c_yellow = 65535,
                           c_white = 16777215;
constexpr int fa_left = 0, fa_center = 1, fa_right = 2;
constexpr int fa_top = 0, fa_middle = 1, fa_bottom = 2;

// Build settings: the engine's documentation page (o_test) and a web page (o_test_tag_other).
const char* doc_url();
const char* web_url();

// The thirteen example screens in order, then r_testing_area; o_cont on each example screen.
void add_screens(platform::runtime& r);
constexpr int example_count = 13;

// The example screen that free play goes back to: the last one that held o_cont. Empty before any.
extern std::string return_screen;

// A label: plain text in f_label, left and top, in the current colour; "#" starts a line; wraps at
// wrap_width unless it is -1.
void draw_label(double x, double y, std::string_view text, double wrap_width = -1);
// A label aligned right and bottom at the canvas's bottom right corner.
void draw_corner_label(std::string_view text);

}  // namespace showcase
