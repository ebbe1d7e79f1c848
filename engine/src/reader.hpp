#pragma once
// Argument reading on byte offsets, shared by the public readers and the layout.
#include "engine/markup.hpp"

#include <cstring>
#include <string_view>

namespace engine::detail {

// The raw argument at p: everything up to the next "|" or the end.
inline std::string_view raw_argument(std::string_view s, std::size_t p) {
    if (p >= s.size()) return {};
    const void* bar = std::memchr(s.data() + p, '|', s.size() - p);
    const std::size_t end = bar ? static_cast<std::size_t>(static_cast<const char*>(bar) - s.data()) : s.size();
    return s.substr(p, end - p);
}

// Where the next argument starts when only "|" counts; s.size() means past the end.
inline std::size_t next_argument(std::string_view s, std::size_t p) {
    if (p >= s.size()) return s.size();
    const void* bar = std::memchr(s.data() + p, '|', s.size() - p);
    return bar ? static_cast<std::size_t>(static_cast<const char*>(bar) - s.data()) + 1 : s.size();
}

// The argument text grows one character at a time and is compared with the end word after each; so the
// end word is seen exactly when it starts at p and holds no "|" (the "|" would stop the argument first).
inline bool end_word_at(std::string_view s, std::size_t p, std::string_view end_word) {
    return !end_word.empty() && p <= s.size() && s.size() - p >= end_word.size() &&
           s.compare(p, end_word.size(), end_word) == 0 && end_word.find('|') == std::string_view::npos;
}

// The constant named exactly like the argument, or the argument itself. The view into the map is good
// until the map changes.
inline std::string_view look_up(std::string_view arg, const ts_constants_map& vars) {
    if (vars.empty()) return arg;
    auto it = vars.find(arg);
    return it == vars.end() ? arg : std::string_view(it->second);
}

}  // namespace engine::detail
