#pragma once
// Russian typesetting rules applied to the prose once, at start-up. U+00A0 (a space the layout never
// breaks at) ties
//   - each dash to the word before it, so no line starts with a dash;
//   - each word of one letter ("в", "и", "с") and each short preposition, conjunction or particle ("на",
//     "за", "не", "ни", "но") to the word after it, so no line ends in one;
//   - "же", "ли" and "бы" to the word before them, so no line starts with one;
//   - a number to the word or sign after it ("22 карты", "5 %"), and "№" or "§" to the number after it.
// Markup tags and line breaks pass through unchanged and count as neither a word nor a space.
#include <string>
#include <string_view>

namespace tarot {

std::string typograph(std::string_view markup);

}  // namespace tarot
