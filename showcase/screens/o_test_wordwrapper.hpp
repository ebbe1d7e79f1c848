#pragma once
#include "engine/layout.hpp"
#include "platform/runtime.hpp"

#include <string>

namespace showcase {

// Word wrapping with hyphenation and justification: the width follows the held pointer, Backspace removes
// the last unit of the markup, H switches between the default rule and hyphenation at dictionary breaks.
struct o_test_wordwrapper : platform::object {
    std::string txt;
    formatted_text txt_id;
    double width = 500;     // the layout's maximum width
    double dictionary = 0;  // 1: words split only at dictionary breaks

    const char* type_name() const override { return "o_test_wordwrapper"; }
    void fields(platform::field_writer& out) const override;
    void on_create() override;
    void on_update() override;
    void on_draw() override;
    void on_key_press(int key) override;
    void on_destroy() override;

private:
    void relayout();
};

}  // namespace showcase
