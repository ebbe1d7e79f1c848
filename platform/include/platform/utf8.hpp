#pragma once
// UTF-8 decoding shared by every layer. A character is a code point; a byte that does not begin a
// well-formed sequence (stray continuation, overlong form, surrogate, above U+10FFFF, cut short) is one
// character that reads as U+FFFD. Every function here accepts any bytes and never reads past the end.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform::utf8 {

constexpr char32_t replacement = 0xFFFD;

struct decoded {
    char32_t cp;
    std::uint32_t len;  // bytes taken, at least 1
    bool valid;
};

// The character that starts at s[0]; n > 0 bytes are readable.
inline decoded decode(const unsigned char* s, std::size_t n) {
    const unsigned c = s[0];
    if (c < 0x80) return {c, 1, true};
    auto cont = [&](std::size_t i) { return i < n && (s[i] & 0xC0) == 0x80; };
    if (c >= 0xC2 && c < 0xE0) {
        if (cont(1)) return {((c & 0x1Fu) << 6) | (s[1] & 0x3Fu), 2, true};
    } else if (c >= 0xE0 && c < 0xF0) {
        if (cont(1) && cont(2) && !(c == 0xE0 && s[1] < 0xA0) && !(c == 0xED && s[1] >= 0xA0))
            return {((c & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu), 3, true};
    } else if (c >= 0xF0 && c < 0xF5) {
        if (cont(1) && cont(2) && cont(3) && !(c == 0xF0 && s[1] < 0x90) && !(c == 0xF4 && s[1] >= 0x90))
            return {((c & 0x07u) << 18) | ((s[1] & 0x3Fu) << 12) | ((s[2] & 0x3Fu) << 6) | (s[3] & 0x3Fu), 4,
                    true};
    }
    return {replacement, 1, false};
}

inline decoded decode_at(std::string_view s, std::size_t i) {
    return decode(reinterpret_cast<const unsigned char*>(s.data()) + i, s.size() - i);
}

// Byte offset of the character after the one at i (i < s.size()).
inline std::size_t next(std::string_view s, std::size_t i) { return i + decode_at(s, i).len; }

// The number of characters.
inline std::size_t length(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++n) i = static_cast<unsigned char>(s[i]) < 0x80 ? i + 1 : next(s, i);
    return n;
}

// Where to cut s at or before byte `at` (at most s.size()) so that no character is split: back over up to
// three continuation bytes.
inline std::size_t cut_before(std::string_view s, std::size_t at) {
    std::size_t cut = at;
    while (cut > 0 && cut + 3 > at && cut < s.size() && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

}  // namespace platform::utf8
