#pragma once
#include "engine/text_object.hpp"
#include "platform/runtime.hpp"

#include <string>

namespace showcase {

// A composed text written with keywords, shown whole from a cached picture and typed out beside it.
struct o_test_text : platform::object {
    std::string txt;
    text_object txt_id;
    double count = 0;  // characters of the typewriter copy shown; grows by 0.3 a frame

    const char* type_name() const override { return "o_test_text"; }
    void fields(platform::field_writer& out) const override;
    void on_create() override;
    void on_draw() override;
    void on_destroy() override;
};

}  // namespace showcase
