#include "screens/o_cont.hpp"

#include "platform/draw.hpp"
#include "showcase.hpp"

#include <string>

namespace showcase {

void o_cont::on_create() { return_screen = platform::rt().screen_name(); }

void o_cont::on_update() {
    platform::runtime& r = platform::rt();
    // The label says "13/13" on the last example: Enter ends there. Free play after it is reached by F1.
    const bool last_example = r.screen_index() + 1 >= example_count;
    if (r.key_pressed(platform::key_enter) && !last_example && !r.screen_is_last()) r.goto_next();
    if (r.key_pressed(platform::key_tab) && r.screen_index() > 0) r.goto_previous();
}

void o_cont::on_draw() {
    const std::string label = std::to_string(platform::rt().screen_index() + 1) + "/" +
                              std::to_string(example_count) + "#press ENTER#to next example#or TAB to pre.";
    draw_corner_label(label);
}

void o_cont::on_key_press(int key) {
    if (key == platform::key_f1) platform::rt().goto_screen("r_testing_area");
}

}  // namespace showcase
