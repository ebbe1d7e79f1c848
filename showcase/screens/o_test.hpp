#pragma once
#include "engine/layout.hpp"
#include "engine/text_object.hpp"
#include "platform/runtime.hpp"

#include <string>

namespace showcase {

// Three ways to draw the same text: draw_text_special, text_format + text_format_draw, text_create +
// text_render; and a link to the documentation.
struct o_test : platform::object {
    std::string txt;
    formatted_text txt_format;
    text_object txt_s;

    const char* type_name() const override { return "o_test"; }
    void fields(platform::field_writer& out) const override;
    void on_create() override;
    void on_draw() override;
    void on_destroy() override;
};

}  // namespace showcase
