/*
 * Turns hue, saturation and value, on scales of 0 to 255, into a colour by finding which sixth of
 * the hue circle applies and blending the channels within it.
 */
#include "platform/types.hpp"

#include <algorithm>
#include <cmath>

namespace platform {

colour make_colour_hsv(double hue, double saturation, double value) {
    // The hue wraps rather than clamps; adding 256 handles negative values, as fmod keeps the
    // sign: -64 becomes 192, then 4.5, halfway through sector 4.
    const double h = std::fmod(std::fmod(hue, 256.0) + 256.0, 256.0) / 256.0 * 6.0;
    const double s = std::clamp(saturation, 0.0, 255.0) / 255.0;
    const double v = std::clamp(value, 0.0, 255.0) / 255.0;
    const int sector = static_cast<int>(h) % 6;
    const double f = h - std::floor(h);
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    double r = v, g = t, b = p;
    switch (sector) {
        case 0: r = v, g = t, b = p; break;
        case 1: r = q, g = v, b = p; break;
        case 2: r = p, g = v, b = t; break;
        case 3: r = p, g = q, b = v; break;
        case 4: r = t, g = p, b = v; break;
        default: r = v, g = p, b = q; break;
    }
    auto byte = [](double c) { return static_cast<int>(std::lround(c * 255)); };
    return make_colour_rgb(byte(r), byte(g), byte(b));
}

}  // namespace platform
