#pragma once
// Fitting the fixed canvas into a window of any size, keeping its proportions, centred with bars.

namespace platform {

struct letterbox {
    double scale = 1;
    double offset_x = 0, offset_y = 0;  // window pixels of the bar left of and above the canvas
};

letterbox fit_canvas(int canvas_w, int canvas_h, int window_w, int window_h);

struct point {
    double x = 0, y = 0;
};
point window_to_canvas(const letterbox& lb, double wx, double wy);
point canvas_to_window(const letterbox& lb, double cx, double cy);

// A default window size that fits the usable area of the display, frame and title bar included: the
// canvas at the largest scale up to 1, in hundredths, that fits.
point default_window_size(int canvas_w, int canvas_h, int display_w, int display_h);

struct rect {
    int x = 0, y = 0, w = 0, h = 0;
};
struct frame_extents {  // what a window manager adds around a window: borders and title bar
    int left = 0, top = 0, right = 0, bottom = 0;
};
// Where a window of w x h goes once its frame is known: centred in the usable area frame and all, and,
// when the frame would not fit, shrunk to the largest scale of the canvas, in hundredths, with which it
// does. The answer is the window's own area, inside the frame.
rect place_framed_window(int canvas_w, int canvas_h, rect usable, frame_extents frame, int w, int h);

}  // namespace platform
