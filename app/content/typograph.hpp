#pragma once
// Russian typesetting rules applied to the prose once, at start-up: U+00A0 (a space the layout never
// breaks at) ties each dash to the word before it and each one-letter word to the word after it, so no
// line starts with a dash or ends in "в", "и", "с" and the like. Markup tags and line breaks pass through
// unchanged and count as neither a word nor a space.
#include <string>
#include <string_view>

namespace tarot {

std::string typograph(std::string_view markup);

}  // namespace tarot
