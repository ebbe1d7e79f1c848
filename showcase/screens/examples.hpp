#pragma once
// The examples of the one-tag and keyword screens: a caption that spells out the recipe, a line break,
// then the example itself, each drawn at its own place.
#include "platform/runtime.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace showcase {

struct example {
    double x = 0, y = 0;
    std::string markup;  // caption, ts_line(), example
};

// The caption is "txt=" and the recipe in call notation.
example captioned(double x, double y, std::string_view recipe, const std::string& markup);

// Each with draw_text_special, left and top, font f_norm, no maximum width.
void draw_examples(const std::vector<example>& examples);

// A screen that shows one tag: a heading at (10, 10) wrapped at 850, then its examples. Its own set-up is
// only ts_init and the examples it builds.
struct one_tag_screen : platform::object {
    std::vector<example> examples;

    virtual const char* heading() const = 0;
    void fields(platform::field_writer& out) const override;
    void on_draw() override;
};

}  // namespace showcase
