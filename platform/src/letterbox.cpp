#include "platform/letterbox.hpp"

#include <algorithm>

namespace platform {

letterbox fit_canvas(int canvas_w, int canvas_h, int window_w, int window_h) {
    letterbox lb;
    if (canvas_w <= 0 || canvas_h <= 0 || window_w <= 0 || window_h <= 0) return lb;
    lb.scale = std::min(double(window_w) / canvas_w, double(window_h) / canvas_h);
    lb.offset_x = (window_w - canvas_w * lb.scale) / 2;
    lb.offset_y = (window_h - canvas_h * lb.scale) / 2;
    return lb;
}

point window_to_canvas(const letterbox& lb, double wx, double wy) {
    return {(wx - lb.offset_x) / lb.scale, (wy - lb.offset_y) / lb.scale};
}

point canvas_to_window(const letterbox& lb, double cx, double cy) {
    return {cx * lb.scale + lb.offset_x, cy * lb.scale + lb.offset_y};
}

point default_window_size(int canvas_w, int canvas_h, int display_w, int display_h) {
    double scale = 0.3;
    for (double s = 1.0; s > 0.3; s -= 0.1) {
        if (canvas_w * s <= display_w * 0.9 && canvas_h * s <= display_h * 0.9) {
            scale = s;
            break;
        }
    }
    return {canvas_w * scale, canvas_h * scale};
}

}  // namespace platform
