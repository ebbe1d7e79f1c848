#pragma once
#include "screens/examples.hpp"

namespace showcase {

// A font change in the middle of a line.
struct o_test_tag_font : one_tag_screen {
    const char* type_name() const override { return "o_test_tag_font"; }
    const char* heading() const override { return "Tag: ts_font"; }
    void on_create() override;
};

}  // namespace showcase
