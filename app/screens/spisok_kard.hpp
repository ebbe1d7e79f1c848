#pragma once
// The card picker: a layer over the spread screen with the deck of the reading as a grid of 22 cards.
#include "platform/semantics.hpp"
#include "screens/grid.hpp"

namespace tarot {

// Asks for the backs and faces at the picker's size ahead (see backend::prepare_sprite).
void prepare_spisok_kard();

// The picker itself: background, drag tracking; creates the header and the cards.
struct _spisok_kard : grid::controller {
    const char* type_name() const override { return "_spisok_kard"; }
    void on_create() override;
    void on_update() override;
    void on_draw() override;
};

// One card of the grid.
struct _kards : grid::card {
    int nmb = -1;      // the card number shown
    int pokazat = 0;   // face-up: the card's used flag
    int vibrali = 0;   // 1 once picked: shows the enlarged copy
    double scl = 0.1;  // scale of the enlarged copy

    const char* type_name() const override { return "_kards"; }
    void describe(platform::semantics& out) const override;
    void fields(platform::field_writer& out) const override;
    void on_create() override;
    void on_update() override;
    void on_draw() override;
    void on_tap() override;
    void on_release() override;
};

// The header: its band and the prompt.
struct _shapka : platform::object {
    const char* type_name() const override { return "_shapka"; }
    void describe(platform::semantics& out) const override;
    void on_create() override;
    void on_draw() override;
};

}  // namespace tarot
