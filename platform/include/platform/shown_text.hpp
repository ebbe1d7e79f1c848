#pragma once
// Input as messages show it: never so long that a message floods the terminal, and never with a byte
// that would cut it off or move the cursor.
#include <string>
#include <string_view>

namespace platform {

// A token: quoted, control bytes as \xNN, and cut to its first 40 bytes (between characters) with its
// length when long.
std::string shown_token(std::string_view token);
// A path: unquoted, control bytes as \xNN, and when long its start and its end (where the file's name
// is) around an ellipsis, with its length.
std::string shown_path(std::string_view path);

}  // namespace platform
