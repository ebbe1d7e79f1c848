/*
 * Fills the example list with three texts that change font between two words; each row pairs a
 * font with its name, so that the caption matches the call.
 */
#include "screens/o_test_tag_font.hpp"

#include "engine/markup.hpp"
#include "showcase.hpp"

namespace showcase {

void o_test_tag_font::on_create() {
    ts_init();
    const struct {
        double y;
        const char* name;
        int font;
    } rows[] = {{100, "f_big", f_big}, {160, "f_norm_bold", f_norm_bold}, {220, "f_norm_italic", f_norm_italic}};
    for (const auto& r : rows)
        examples.push_back(captioned(10, r.y, std::string("\"Hello \"+ts_font(") + r.name + ")+\"world!\"",
                                     "Hello " + ts_font(r.font) + "world!"));
}

}  // namespace showcase
