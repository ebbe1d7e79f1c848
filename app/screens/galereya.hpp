#pragma once
// The gallery r_galereya: the 22 cards face up in a grid of four columns, dragged vertically; a tap on a
// card opens its description.
#include "platform/runtime.hpp"

namespace tarot {

// The controller: creates the grid, drags it, and routes Back.
struct _galereya_contr : platform::object {
    int pr = 0;                     // 1 while a press is tracked
    double myy = 0;                 // pointer y at the tracked press
    int swipe = 0;                  // 1 once the tracked press moved more than 10 pixels
    double sdvigy = 0;              // myy minus the pointer's y
    double offx = 170, offy = 250;  // grid steps

    const char* type_name() const override { return "_galereya_contr"; }
    void fields(platform::field_writer& out) const override;
    void on_create() override;
    void on_update() override;
    void on_draw() override;
    void on_press() override;
    void on_release() override;
    void on_key_release(int key) override;
};

// One card of the grid; its picture is also the shape a tap must hit.
struct _galereya_karti : platform::object {
    int nmb = 0;        // the card shown
    double scl = 0.16;  // scale of the picture
    double starty = 0;  // its grid place: the lowest it may lie
    double yy = 0;      // its y at the last press

    const char* type_name() const override { return "_galereya_karti"; }
    void fields(platform::field_writer& out) const override;
    void on_create() override;
    void on_update() override;
    void on_draw() override;
    void on_press() override;
    void on_tap() override;
};

}  // namespace tarot
