/*
 * Turns what the screens draw into plain words for a screen reader: a page of markup is cut at its
 * line tags and each piece passed on as a heading or a paragraph, and a slot becomes one label.
 */
#include "screens/spoken.hpp"

#include "content/content.hpp"
#include "engine/markup.hpp"

namespace tarot {

void describe_page(platform::semantics& out, std::string_view markup) {
    const std::string centred = ts_halign(1), line_break = "<<line#";
    while (!markup.empty()) {
        std::size_t end = markup.find(line_break);
        const std::string_view line = markup.substr(0, end);
        const std::string spoken = ts_spoken(line);
        // A section's heading is set centred on a line of its own; the body returns to the left.
        if (line.find(centred) != std::string_view::npos)
            out.heading(spoken);
        else
            out.text(spoken);
        if (end == std::string_view::npos) break;
        // A line tag without its closing ">>" ends the page here.
        end = markup.find(">>", end);
        markup = end == std::string_view::npos ? std::string_view{} : markup.substr(end + 2);
    }
}

std::string position_label(int number, int card, bool reversed) {
    std::string label = "Позиция " + std::to_string(number) + ": ";
    if (card < 0) return label + "пусто";
    label += card_plain_name(card);
    // Drops the first and last byte of the mark, so both must be one-byte characters.
    if (reversed) label += ", " + std::string(pometka_perevernuta.substr(1, pometka_perevernuta.size() - 2));
    return label;
}

}  // namespace tarot
