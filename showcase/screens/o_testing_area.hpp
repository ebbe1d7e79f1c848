#pragma once
#include "platform/runtime.hpp"

#include <string>

namespace showcase {

// Free play: keeps the engine state the screen before it left and turns effects on. Tab or Back returns
// to the example screen it came from.
struct o_testing_area : platform::object {
    std::string txt;

    const char* type_name() const override { return "o_testing_area"; }
    void fields(platform::field_writer& out) const override { out("txt", txt); }
    void on_create() override;
    void on_update() override;
    void on_draw() override;
    void on_key_press(int key) override;
};

}  // namespace showcase
