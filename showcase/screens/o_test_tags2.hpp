#pragma once
#include "platform/runtime.hpp"

namespace showcase {

// The reference of every tag builder, and a font change in the middle of a word.
struct o_test_tags2 : platform::object {
    const char* type_name() const override { return "o_test_tags2"; }
    void on_create() override;
    void on_draw() override;
};

}  // namespace showcase
