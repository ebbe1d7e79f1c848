#pragma once
#include "screens/examples.hpp"

namespace showcase {

// Outlined text, black and red.
struct o_test_tag_outline : one_tag_screen {
    const char* type_name() const override { return "o_test_tag_outline"; }
    const char* heading() const override { return "Tag: ts_outline"; }
    void on_create() override;
};

}  // namespace showcase
