#pragma once
#include "platform/runtime.hpp"

namespace showcase {

// Navigation on every example screen: Enter to the next screen up to the thirteenth example, Tab to the previous
// one (never before the first), F1 to free play; the page label at the bottom right.
struct o_cont : platform::object {
    const char* type_name() const override { return "o_cont"; }
    void on_create() override;
    void on_update() override;
    void on_draw() override;
    void on_key_press(int key) override;
};

}  // namespace showcase
