#pragma once
// Basic values shared by every layer: colours and the number-or-text value of markup and routines.
#include <string>
#include <variant>

namespace platform {

// Red in the low byte, green in the middle, blue in the high byte: 255 is red, 16777215 white.
using colour = int;

constexpr colour make_colour_rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }
constexpr int colour_red(colour c) { return c & 255; }
constexpr int colour_green(colour c) { return (c >> 8) & 255; }
constexpr int colour_blue(colour c) { return (c >> 16) & 255; }

// Hue, saturation and value on a 0..255 scale each. Hue wraps around, so any real hue gives a colour;
// saturation and value are clamped to 0..255.
colour make_colour_hsv(double hue, double saturation, double value);

// A token of markup or an argument of a routine: a number or a text.
using value = std::variant<double, std::string>;

}  // namespace platform
