/*
 * Fits a canvas into a window at one scale for both axes, centred between equal bars, and converts
 * points both ways through the resulting letterbox. It also chooses window sizes in the canvas's
 * proportions.
 */
#include "platform/letterbox.hpp"

#include <algorithm>
#include <cmath>

namespace platform {

// A 100x100 canvas in a 300x200 window gets scale 2 and offsets 50 and 0.
letterbox fit_canvas(int canvas_w, int canvas_h, int window_w, int window_h) {
    letterbox lb;
    if (canvas_w <= 0 || canvas_h <= 0 || window_w <= 0 || window_h <= 0) return lb;
    lb.scale = std::min(double(window_w) / canvas_w, double(window_h) / canvas_h);
    lb.offset_x = (window_w - canvas_w * lb.scale) / 2;
    lb.offset_y = (window_h - canvas_h * lb.scale) / 2;
    return lb;
}

// Points on the bars land outside the canvas: with scale 2 and offset 50, window x 0 gives -25.
point window_to_canvas(const letterbox& lb, double wx, double wy) {
    return {(wx - lb.offset_x) / lb.scale, (wy - lb.offset_y) / lb.scale};
}

point canvas_to_window(const letterbox& lb, double cx, double cy) {
    return {cx * lb.scale + lb.offset_x, cy * lb.scale + lb.offset_y};
}

point default_window_size(int canvas_w, int canvas_h, int display_w, int display_h) {
    if (canvas_w <= 0 || canvas_h <= 0 || display_w <= 0 || display_h <= 0)
        return {double(canvas_w), double(canvas_h)};
    // Room for the window's frame and title bar, which SDL cannot tell before the window exists.
    const double fits = std::min(display_w * 0.98 / canvas_w, display_h * 0.96 / canvas_h);
    // Rounded down to whole hundredths, so 0.768 becomes 0.76.
    const double scale = std::clamp(std::floor(fits * 100) / 100, 0.1, 1.0);
    return {canvas_w * scale, canvas_h * scale};
}

// A w and h that fit are kept; otherwise both are worked out again from the canvas. The position
// returned is that of the content inside the frame.
rect place_framed_window(int canvas_w, int canvas_h, rect usable, frame_extents frame, int w, int h) {
    const int room_w = usable.w - frame.left - frame.right, room_h = usable.h - frame.top - frame.bottom;
    if (canvas_w > 0 && canvas_h > 0 && room_w > 0 && room_h > 0 && (w > room_w || h > room_h)) {
        const double fits = std::min(double(room_w) / canvas_w, double(room_h) / canvas_h);
        const double scale = std::clamp(std::floor(fits * 100) / 100, 0.1, 1.0);
        w = static_cast<int>(std::lround(canvas_w * scale));
        h = static_cast<int>(std::lround(canvas_h * scale));
    }
    return {usable.x + frame.left + (room_w - w) / 2, usable.y + frame.top + (room_h - h) / 2, w, h};
}

}  // namespace platform
