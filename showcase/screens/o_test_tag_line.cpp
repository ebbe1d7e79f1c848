/*
 * Builds six captioned examples of line breaks, from a plain new line to three pieces of text
 * sharing one line.
 */
#include "screens/o_test_tag_line.hpp"

#include "engine/markup.hpp"
#include "showcase.hpp"

namespace showcase {

void o_test_tag_line::on_create() {
    ts_init();
    // ts_lineback stays on the same line, so an alignment set after it places only the next piece:
    // in the last example "Hello" is left, "world" centred and "!" right. Without an alignment,
    // "world!" starts at the left again, where "Hello" already stands.
    examples = {
        captioned(10, 100, "\"Hello\"+ts_line()+\"world!\"", "Hello" + ts_line() + "world!"),
        captioned(400, 100, "\"Hello\"+ts_line(20)+\"world!\"", "Hello" + ts_line(20) + "world!"),
        captioned(10, 220, "\"Hello\"+ts_lineback()+\"world!\"", "Hello" + ts_lineback() + "world!"),
        captioned(400, 220, "\"Hello\"+ts_lineback()+ts_halign(fa_right)+\"world!\"",
                  "Hello" + ts_lineback() + ts_halign(fa_right) + "world!"),
        captioned(10, 300, "\"Hello\"+ts_lineback()+ts_halign(fa_center)+\"world!\"",
                  "Hello" + ts_lineback() + ts_halign(fa_center) + "world!"),
        captioned(
            10, 360,
            "\"Hello\"+ts_lineback()+ts_halign(fa_center)+\"world\"+ts_lineback()+ts_halign(fa_right)+\"!\"",
            "Hello" + ts_lineback() + ts_halign(fa_center) + "world" + ts_lineback() + ts_halign(fa_right) + "!"),
    };
}

}  // namespace showcase
