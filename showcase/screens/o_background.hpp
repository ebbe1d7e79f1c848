#pragma once
#include "platform/runtime.hpp"

namespace showcase {

// The ground of every screen, beneath everything: a dark slate rather than black, so that the black
// outline and the black shadow of the examples show.
struct o_background : platform::object {
    const char* type_name() const override { return "o_background"; }
    void on_create() override;
    void on_draw() override;
};

}  // namespace showcase
