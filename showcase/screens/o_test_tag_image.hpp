#pragma once
#include "screens/examples.hpp"

namespace showcase {

// An image of the earth in every size and type.
struct o_test_tag_image : one_tag_screen {
    const char* type_name() const override { return "o_test_tag_image"; }
    const char* heading() const override { return "Tag: ts_image"; }
    void on_create() override;
};

}  // namespace showcase
