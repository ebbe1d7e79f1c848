#pragma once
// The settings, r_nastroyki: one switch, reversed cards, with what it does; kept in the journal. Reached
// from the top menu's НАСТРОЙКИ.
#include "platform/runtime.hpp"

namespace tarot {

struct _nastroyki : platform::object {
    const char* type_name() const override { return "_nastroyki"; }
    void fields(platform::field_writer& out) const override;
    void on_update() override;
    void on_draw() override;
    void on_key_release(int key) override;
};

// The switch: a framed row that shows the setting and turns it with a tap.
void place_nastroyki_controls();

}  // namespace tarot
