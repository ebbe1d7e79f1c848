#pragma once
#include "platform/runtime.hpp"
#include "screens/examples.hpp"

namespace showcase {

// Keywords: a registered word stands for markup, also in what the user types.
struct o_test_keyword : platform::object {
    example coin_example;

    const char* type_name() const override { return "o_test_keyword"; }
    void fields(platform::field_writer& out) const override;
    void on_create() override;
    void on_draw() override;
    void on_key_press(int key) override;
    void on_destroy() override;
};

}  // namespace showcase
