/*
 * Builds captioned examples and draws them for the one-tag screens, which supply their own heading
 * and fill the list that on_draw goes through.
 */
#include "screens/examples.hpp"

#include "engine/markup.hpp"
#include "engine/render.hpp"
#include "platform/draw.hpp"
#include "showcase.hpp"

namespace showcase {

example captioned(double x, double y, std::string_view recipe, const std::string& markup) {
    return {x, y, "txt=" + std::string(recipe) + ts_line() + markup};
}

void draw_examples(const std::vector<example>& examples) {
    for (const example& e : examples) draw_text_special(e.x, e.y, e.markup, fa_left, fa_top, f_norm);
}

// Reports only how many examples there are, not their markup.
void one_tag_screen::fields(platform::field_writer& out) const {
    out("examples", static_cast<int>(examples.size()));
}

void one_tag_screen::on_draw() {
    draw_label(10, 10, heading(), 850);
    draw_examples(examples);
}

}  // namespace showcase
