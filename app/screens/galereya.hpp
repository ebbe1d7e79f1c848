#pragma once
#include "platform/runtime.hpp"

namespace tarot {

struct _galereya_contr : platform::object {
    const char* type_name() const override { return "_galereya_contr"; }
    void on_draw() override;
};

}  // namespace tarot
