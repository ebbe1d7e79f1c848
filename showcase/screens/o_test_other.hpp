#pragma once
#include "engine/layout.hpp"
#include "platform/runtime.hpp"

#include <string>

namespace showcase {

// User tags, constants and per-character effects, laid out once.
struct o_test_other : platform::object {
    std::string txt;
    formatted_text txt_id;

    const char* type_name() const override { return "o_test_other"; }
    void fields(platform::field_writer& out) const override { out("txt", txt); }
    void on_create() override;
    void on_draw() override;
    void on_destroy() override;
};

}  // namespace showcase
