#pragma once
// The card picker: a layer over the spread screen with the deck of the reading as a grid of 22 cards.
#include "platform/runtime.hpp"

namespace tarot {

// The picker itself: background, drag tracking; creates the header and the cards.
struct _spisok_kard : platform::object {
    int pr = 0;      // 1 while the pointer is pressed
    double myy = 0;  // pointer y at the last press
    int swipe = 0;   // 1 once the press moved more than 10 pixels
    double sdvigy = 0;  // myy minus the pointer's y
    double offx = 170, offy = 250;  // grid steps

    const char* type_name() const override { return "_spisok_kard"; }
    void fields(platform::field_writer& out) const override;
    void on_create() override;
    void on_update() override;
    void on_draw() override;
    void on_press() override;
    void on_release() override;
};

// One card of the grid.
struct _kards : platform::object {
    int nmb = -1;       // the card number shown
    int pokazat = 0;    // face-up: the card's used flag
    double starty = 0;  // its grid place
    double yy = 0;      // its y at the last press
    int vibrali = 0;    // 1 once picked: shows the enlarged copy
    double scl = 0.1;   // scale of the enlarged copy

    const char* type_name() const override { return "_kards"; }
    void fields(platform::field_writer& out) const override;
    void on_create() override;
    void on_update() override;
    void on_draw() override;
    void on_press() override;
    void on_tap() override;
    void on_release() override;
};

// The header: its band and the prompt.
struct _shapka : platform::object {
    const char* type_name() const override { return "_shapka"; }
    void on_create() override;
    void on_draw() override;
};

}  // namespace tarot
