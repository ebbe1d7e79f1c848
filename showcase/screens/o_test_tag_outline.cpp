/*
 * Builds two captioned examples that switch an outline on in the middle of a text, first without
 * naming a colour, then in red.
 */
#include "screens/o_test_tag_outline.hpp"

#include "engine/markup.hpp"
#include "showcase.hpp"

namespace showcase {

void o_test_tag_outline::on_create() {
    ts_init();
    examples = {
        captioned(10, 100, "\"Hello\"+ts_outline(1)+\" world!\"", "Hello" + ts_outline(1) + " world!"),
        captioned(10, 160, "\"Hello\"+ts_outline(1, c_red)+\" world!\"",
                  "Hello" + ts_outline(1, c_red) + " world!"),
    };
}

}  // namespace showcase
