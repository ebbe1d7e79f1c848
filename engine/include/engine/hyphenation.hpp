#pragma once
// Hyphenation dictionaries for the layout's dictionary mode (ts_hyphenation_dictionary). A program loads
// them once at start-up; ts_init leaves them loaded.
//
// A dictionary is a pattern file of libhyphen's format (the hyphen-* packages), in the charset its first
// line names: UTF-8 or KOI8-R. Each serves the words of one script: such a word splits only where its
// dictionary allows, and one it gives no break moves whole to the next line, as a short word does. A word
// of a script no dictionary serves, or with letters of both, is split by the default rule; so is a piece
// that is wider than a whole line even from its narrowest break.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class script { latin, cyrillic };

// Replaces the dictionary of the script. Throws std::runtime_error naming the file when it cannot be read
// or its charset is neither of the two.
void load_hyphenation_dictionary(script s, const std::string& path);
void unload_hyphenation_dictionaries();

// Where the dictionaries allow a hyphen in the word (UTF-8; any punctuation, spaces or U+00A0 in it are
// kept apart from the letters): the number of characters before each break, ascending. Every break
// leaves at least 2 letters of its run of letters on either side. Empty when the dictionaries know no
// break; nothing when the word has no letters or a run of them that no loaded dictionary serves.
std::optional<std::vector<std::size_t>> dictionary_breaks(std::string_view word);

}  // namespace engine
