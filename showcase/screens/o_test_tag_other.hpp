#pragma once
#include "screens/examples.hpp"

namespace showcase {

// Colour, space, shadow, links, underline and glow.
struct o_test_tag_other : one_tag_screen {
    const char* type_name() const override { return "o_test_tag_other"; }
    const char* heading() const override {
        return "Tag: ts_colour/ts_space/ts_shadow/ts_link/ts_underline/ts_glow";
    }
    void on_create() override;
    void on_draw() override;
};

}  // namespace showcase
