#include "platform/shown_text.hpp"

#include "platform/utf8.hpp"

#include <cstdio>
#include <initializer_list>

namespace platform {
namespace {

using utf8::cut_before;

// A cut at or after `at` that is not inside a character (one has at most three bytes after its first).
std::size_t cut_after(std::string_view s, std::size_t at) {
    std::size_t cut = at;
    while (cut < s.size() && cut < at + 3 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) ++cut;
    return cut;
}

std::string printable(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (const char c : s) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

// Pieces appended one by one: GCC 12 at -O3 takes a chain of string + for overlapping copies (-Wrestrict).
std::string joined(std::initializer_list<std::string_view> pieces) {
    std::string out;
    for (const std::string_view p : pieces) out += p;
    return out;
}

std::string byte_count(std::size_t n) { return joined({" (", std::to_string(n), " bytes)"}); }

}  // namespace

std::string shown_token(std::string_view token) {
    constexpr std::size_t keep = 40;
    if (token.size() <= keep + 8) return joined({"'", printable(token), "'"});
    return joined({"'", printable(token.substr(0, cut_before(token, keep))), "…'", byte_count(token.size())});
}

std::string shown_path(std::string_view path) {
    constexpr std::size_t keep = 80;  // bytes at each end
    if (path.size() <= 2 * keep + 16) return printable(path);
    const std::size_t head = cut_before(path, keep);
    const std::size_t tail = cut_after(path, path.size() - keep);
    return joined({printable(path.substr(0, head)), "…", printable(path.substr(tail)), byte_count(path.size())});
}

}  // namespace platform
