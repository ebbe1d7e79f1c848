#pragma once
#include "platform/runtime.hpp"

namespace tarot {

// The app's screens in their fixed order: r_loader, r_main, r_rasklad, r_pro_taro, r_galereya.
void add_screens(platform::runtime& r);

// Drawn on screens whose content has not been built yet: only the background.
struct _fon : platform::object {
    void on_draw() override;
};

}  // namespace tarot
