#pragma once
#include "platform/runtime.hpp"

#include <string>

namespace showcase {

// Inserting an image with a tag: the keys picture inside a sentence.
struct o_test_tags : platform::object {
    std::string txt;

    const char* type_name() const override { return "o_test_tags"; }
    void fields(platform::field_writer& out) const override { out("txt", txt); }
    void on_create() override;
    void on_draw() override;
};

}  // namespace showcase
