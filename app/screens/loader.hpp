#pragma once
#include "platform/runtime.hpp"
#include "platform/semantics.hpp"

namespace tarot {

// Placed on r_loader: prepares what every later screen shares, then opens the main menu on the second frame.
struct _loader : platform::object {
    void on_create() override;
    void on_timer(int index) override;
    void on_draw() override;
    void describe(platform::semantics& out) const override;
};

}  // namespace tarot
