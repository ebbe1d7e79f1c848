#pragma once
// The about page r_pro_taro: the notes on Tarot in gold over the darkened background, dragged vertically.
#include "engine/text_object.hpp"
#include "platform/runtime.hpp"
#include "platform/semantics.hpp"

namespace tarot {

// The page; its y is the page's offset, at most 0.
struct _pro_taro : platform::object {
    text_object ftext;  // the page's text and its cached picture
    int pr = 0;         // 1 while the pointer is pressed
    double yy = 0;      // pointer y at the press
    double myy = 0;     // the page's offset at the press
    double sdvig = 0;   // press y minus pointer y during the drag

    const char* type_name() const override { return "_pro_taro"; }
    void describe(platform::semantics& out) const override;
    // ftext is written as its picture's render target, -1 while there is none.
    void fields(platform::field_writer& out) const override;
    void on_create() override;
    void on_update() override;
    void on_draw() override;
    void on_press() override;
    void on_release() override;
    void on_key_release(int key) override;
    void on_destroy() override;
};

}  // namespace tarot
