#pragma once
// The gallery r_galereya: the 22 cards face up in a grid of four columns, dragged vertically; a tap on a
// card opens its description.
#include "platform/semantics.hpp"
#include "screens/grid.hpp"

namespace tarot {

// The controller: creates the grid, drags it, and routes Back.
struct _galereya_contr : grid::controller {
    const char* type_name() const override { return "_galereya_contr"; }
    void describe(platform::semantics& out) const override;
    void on_create() override;
    void on_update() override;
    void on_draw() override;
    void on_key_release(int key) override;
};

// Asks for the faces at the gallery's size ahead (see backend::prepare_sprite).
void prepare_galereya();

// One card of the grid; its picture is also the shape a tap must hit.
struct _galereya_karti : grid::card {
    int nmb = 0;  // the card shown
    static constexpr double picture_scale = 0.16;
    double scl = picture_scale;  // scale of the picture

    const char* type_name() const override { return "_galereya_karti"; }
    void describe(platform::semantics& out) const override;
    void fields(platform::field_writer& out) const override;
    void on_create() override;
    void on_update() override;
    void on_draw() override;
    void on_tap() override;
};

}  // namespace tarot
