#pragma once
#include "platform/runtime.hpp"

namespace tarot {

struct _pro_taro : platform::object {
    const char* type_name() const override { return "_pro_taro"; }
    void on_draw() override;
};

}  // namespace tarot
