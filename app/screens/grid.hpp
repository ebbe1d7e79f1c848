#pragma once
// The card grid shared by the picker and the gallery: 22 places in four columns, dragged vertically by at
// most 920 pixels up and never below its start, and only once a press has moved more than 10 pixels.
#include "content/deck.hpp"
#include "platform/runtime.hpp"

#include <cmath>

namespace tarot::grid {

constexpr double swipe_threshold = 10;  // pixels a press may move and still be a tap
constexpr double drag_range = 920;      // how far the grid can be pushed up

// What the picker and the gallery share as the grid's controller: the press it tracks, the swipe flag, the
// offset of the drag and the grid steps, with the handlers that keep them.
struct controller : platform::object {
    int pr = 0;                     // 1 while the pointer is pressed
    double myy = 0;                 // pointer y at the last press
    int swipe = 0;                  // 1 once the press moved more than 10 pixels
    double sdvigy = 0;              // myy minus the pointer's y
    double offx = 170, offy = 250;  // grid steps

    void fields(platform::field_writer& out) const override {
        out("pr", pr);
        out("myy", myy);
        out("swipe", swipe);
        out("sdvigy", sdvigy);
        out("offx", offx);
        out("offy", offy);
    }
    void on_press() override {
        pr = 1;
        myy = platform::rt().pointer_y();
    }
    void on_release() override { pr = swipe = 0; }
};

// What every card of such a grid shares: its place, and its y at the last press, which a drag moves it from.
struct card : platform::object {
    double starty = 0;  // its grid place: the lowest it may lie
    double yy = 0;      // its y at the last press

    void fields(platform::field_writer& out) const override {
        out("starty", starty);
        out("yy", yy);
    }
    void on_create() override { starty = yy = y; }
    void on_press() override { yy = y; }
};

// Calls place(n, x, y) for grid positions n = 4 row + column below 22, column by column and within a
// column row by row, the order in which the cards are made.
template <class F>
void each_place(double x0, double y0, double offx, double offy, F&& place) {
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 7; ++row)
            if (const int n = 4 * row + column; n < card_count) place(n, x0 + offx * column, y0 + offy * row);
}

// The controller's part of an update: a press that has moved past the threshold becomes a swipe, and a
// swipe moves every card to its y at the press minus the whole movement since.
template <class Card>
void follow_pointer(int pr, double myy, int& swipe, double& sdvigy) {
    auto& r = platform::rt();
    if (pr == 1 && std::abs(r.pointer_y() - myy) > swipe_threshold) swipe = 1;
    sdvigy = myy - r.pointer_y();
    if (swipe == 1)
        for (int i = 0; Card* k = r.nth<Card>(i); ++i) k->y = k->yy - sdvigy;
}

// A card's part of an update: back within its range.
inline double within_range(double y, double starty) {
    if (y > starty) return starty;
    if (y < starty - drag_range) return starty - drag_range;
    return y;
}

}  // namespace tarot::grid
