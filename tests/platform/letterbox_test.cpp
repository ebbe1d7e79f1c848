#include "platform/letterbox.hpp"

#include <gtest/gtest.h>

using namespace platform;

struct fit_case {
    int window_w, window_h;
    double scale, offset_x, offset_y;
};

TEST(letterbox, fits_the_canvas_with_bars_on_the_long_side) {
    const fit_case cases[] = {
        {720, 1280, 1, 0, 0},     // exact
        {360, 640, 0.5, 0, 0},    // half
        {1000, 1280, 1, 140, 0},  // wider: bars left and right
        {720, 1600, 1, 0, 160},   // taller: bars above and below
        {1920, 1080, 0.84375, 56.25 + 600, 0},
    };
    for (const auto& c : cases) {
        const letterbox lb = fit_canvas(720, 1280, c.window_w, c.window_h);
        EXPECT_DOUBLE_EQ(lb.scale, c.scale) << c.window_w << "x" << c.window_h;
        EXPECT_DOUBLE_EQ(lb.offset_x, c.offset_x) << c.window_w << "x" << c.window_h;
        EXPECT_DOUBLE_EQ(lb.offset_y, c.offset_y) << c.window_w << "x" << c.window_h;
    }
}

TEST(letterbox, maps_the_pointer_back_to_the_canvas) {
    const letterbox lb = fit_canvas(720, 1280, 1920, 1080);
    const point corner = window_to_canvas(lb, lb.offset_x, 0);
    EXPECT_DOUBLE_EQ(corner.x, 0);
    EXPECT_DOUBLE_EQ(corner.y, 0);
    const point far = window_to_canvas(lb, 1920 - lb.offset_x, 1080);
    EXPECT_DOUBLE_EQ(far.x, 720);
    EXPECT_DOUBLE_EQ(far.y, 1280);
    const point bar = window_to_canvas(lb, 10, 540);  // in the left bar: outside the canvas
    EXPECT_LT(bar.x, 0);
    const point back = canvas_to_window(lb, 360, 640);
    EXPECT_DOUBLE_EQ(window_to_canvas(lb, back.x, back.y).x, 360);
}

TEST(letterbox, degenerate_window_keeps_a_usable_mapping) {
    const letterbox lb = fit_canvas(720, 1280, 0, 0);
    EXPECT_GT(lb.scale, 0);
}

// A small screen gets the largest window that fits, not a step below it; a large one the canvas 1:1.
TEST(letterbox, default_window_is_the_largest_that_fits_the_usable_area) {
    struct display_case {
        int w, h;
        double scale;
    } cases[] = {
        {3840, 2160, 1},   {1080, 1920, 1},   {1920, 1080, 0.81},
        {1366, 768, 0.57}, {1366, 728, 0.54},  // a task bar below
        {800, 600, 0.45},  {0, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        const point size = default_window_size(720, 1280, c.w, c.h);
        EXPECT_NEAR(size.x, 720 * c.scale, 1e-9);
        EXPECT_NEAR(size.y, 1280 * c.scale, 1e-9);
        if (c.w > 0) {
            EXPECT_LE(size.x, c.w);
            EXPECT_LE(size.y, 0.96 * c.h + 1e-9) << "room for the title bar";
        }
    }
}

// Once the window manager has framed the window, the frame lies inside the usable area, centred, and the
// window is as large as it was, or shrunk only as far as the frame needs.
TEST(letterbox, a_framed_window_fits_the_usable_area_frame_and_all) {
    struct framed_case {
        rect usable;
        frame_extents frame;
        int w, h;            // as first opened
        int want_w, want_h;  // once framed
    } cases[] = {
        {{0, 0, 1366, 768}, {1, 24, 1, 5}, 410, 730, 410, 730},        // a title bar the allowance covers
        {{0, 0, 1366, 768}, {10, 60, 10, 10}, 410, 730, 389, 691},     // a thick one: 0.54
        {{0, 32, 1366, 736}, {4, 28, 4, 4}, 410, 730, 396, 704},       // a panel above: 0.55
        {{0, 0, 1000, 1500}, {0, 0, 0, 0}, 720, 1280, 720, 1280},      // no frame at all
        {{1366, 0, 1920, 1080}, {2, 30, 2, 2}, 594, 1056, 583, 1037},  // the second screen of two
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.usable.w << " x " << c.usable.h << " at " << c.usable.x << ","
                                        << c.usable.y << ", title bar " << c.frame.top);
        const rect r = place_framed_window(720, 1280, c.usable, c.frame, c.w, c.h);
        EXPECT_EQ(r.w, c.want_w);
        EXPECT_EQ(r.h, c.want_h);
        const int left = r.x - c.frame.left, top = r.y - c.frame.top;
        const int right = r.x + r.w + c.frame.right, bottom = r.y + r.h + c.frame.bottom;
        EXPECT_GE(left, c.usable.x);
        EXPECT_GE(top, c.usable.y);
        EXPECT_LE(right, c.usable.x + c.usable.w);
        EXPECT_LE(bottom, c.usable.y + c.usable.h);
        EXPECT_LE(std::abs((top - c.usable.y) - (c.usable.y + c.usable.h - bottom)), 1) << "centred";
    }
}
