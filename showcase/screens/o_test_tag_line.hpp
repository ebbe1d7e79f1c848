#pragma once
#include "screens/examples.hpp"

namespace showcase {

// Line breaks: a new line with or without a gap, and a break back to the same line.
struct o_test_tag_line : one_tag_screen {
    const char* type_name() const override { return "o_test_tag_line"; }
    const char* heading() const override { return "Tag: ts_line/ts_lineback"; }
    void on_create() override;
};

}  // namespace showcase
