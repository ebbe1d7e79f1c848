#pragma once
// What the app's screens say to a screen reader (platform/semantics.hpp), in the words the screens draw.
#include "platform/semantics.hpp"

#include <string>
#include <string_view>

namespace tarot {

// A page of markup (a description, the about page) as headings and paragraphs: each line of it that is
// centred is a heading, every other line a paragraph.
void describe_page(platform::semantics& out, std::string_view markup);

// A slot as a reader hears it: "Позиция 2: Смерть", or face-down "Позиция 2: пусто"; reversed cards say so.
std::string position_label(int number, int card, bool reversed);

}  // namespace tarot
