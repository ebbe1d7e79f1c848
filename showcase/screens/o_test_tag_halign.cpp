/*
 * Builds four captioned examples of alignment. Three come from a table and differ only in the
 * vertical alignment of a line that holds an earth image; the fourth is written out.
 */
#include "screens/o_test_tag_halign.hpp"

#include "engine/markup.hpp"
#include "showcase.hpp"

namespace showcase {

void o_test_tag_halign::on_create() {
    ts_init();
    const struct {
        double y;
        const char* name;
        int valign;
    } rows[] = {{100, "fa_top", fa_top}, {200, "fa_middle", fa_middle}, {300, "fa_bottom", fa_bottom}};
    for (const auto& r : rows)
        examples.push_back(captioned(
            10, r.y,
            std::string("ts_valign(") + r.name + ")+\"Hello\"+ts_image(s_world, ts.original, ts.original)+\"!\"",
            ts_valign(r.valign) + "Hello" + ts_image(s_world, img_original, img_original) + "!"));
    // Each ts_halign after a ts_line governs the line just opened: "Hello" goes right, "world" to
    // the centre and "!" left.
    examples.push_back(captioned(10, 450,
                                 "ts_halign(fa_right)+\"Hello\"+ts_line()+ts_halign(fa_center)+\"world\"+ts_line()"
                                 "+ts_halign(fa_left)+\"!\"",
                                 ts_halign(fa_right) + "Hello" + ts_line() + ts_halign(fa_center) + "world" +
                                     ts_line() + ts_halign(fa_left) + "!"));
}

}  // namespace showcase
