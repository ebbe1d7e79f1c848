#pragma once
// Markup editing: backspace that never leaves half a tag behind.
#include <string>
#include <string_view>

// The markup without its last unit: a whole tag or line break, else a whole registered keyword, else a
// whole user tag, else one character. Reads the keyword and user tag lists (whether or not user tags are
// enabled) and changes nothing. Markup that ends in a tag cut short loses one character at a time.
std::string ts_delete_lastchar(std::string_view markup);
