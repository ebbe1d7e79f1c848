#pragma once
#include "screens/examples.hpp"

namespace showcase {

// Vertical alignment within a tall line, and horizontal alignment within the block.
struct o_test_tag_halign : one_tag_screen {
    const char* type_name() const override { return "o_test_tag_halign"; }
    const char* heading() const override { return "Tag: ts_halign/ts_valign"; }
    void on_create() override;
};

}  // namespace showcase
