#include "content/typograph.hpp"

#include "engine/utf8.hpp"

#include <cstddef>
#include <vector>

namespace tarot {
namespace {

constexpr std::string_view nbsp = "\u00A0";

bool is_letter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0x410 && c <= 0x44F) || c == 0x401 ||
           c == 0x451;
}
bool is_dash(char32_t c) { return c == 0x2014 || c == 0x2013; }

// A tag or a line break at the position: its length up to and with its closer, else 0.
std::size_t markup_tag_at(std::string_view s, std::size_t at) {
    const std::string_view rest = s.substr(at);
    if (!rest.starts_with("<<tag#") && !rest.starts_with("<<line#")) return 0;
    const std::size_t close = rest.find(">>");
    return close == std::string_view::npos ? rest.size() : close + 2;
}

}  // namespace

std::string typograph(std::string_view s) {
    // The text as characters and tags: a tag is one opaque piece that joins nothing.
    struct piece {
        std::string_view text;
        char32_t cp;  // 0 for a tag
    };
    std::vector<piece> pieces;
    const auto* b = reinterpret_cast<const unsigned char*>(s.data());
    for (std::size_t at = 0; at < s.size();) {
        if (const std::size_t tag = markup_tag_at(s, at)) {
            pieces.push_back({s.substr(at, tag), 0});
            at += tag;
            continue;
        }
        const engine::utf8::decoded d = engine::utf8::decode(b + at, s.size() - at);
        pieces.push_back({s.substr(at, d.len), d.cp});
        at += d.len;
    }

    auto cp_at = [&](std::size_t i, std::ptrdiff_t d) -> char32_t {
        const auto j = static_cast<std::ptrdiff_t>(i) + d;
        return j < 0 || j >= static_cast<std::ptrdiff_t>(pieces.size()) ? 0
                                                                        : pieces[static_cast<std::size_t>(j)].cp;
    };
    auto is_word_char = [](char32_t c) { return is_letter(c) || (c >= '0' && c <= '9'); };
    std::string out;
    out.reserve(s.size() + s.size() / 16);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].cp == ' ') {
            const char32_t after = cp_at(i, 1);
            const bool one_letter_before = is_letter(cp_at(i, -1)) && !is_word_char(cp_at(i, -2));
            const bool word_after = after != 0 && after != ' ' && after != 0xA0 && !is_dash(after);
            if (is_dash(after) || (one_letter_before && word_after)) {
                out += nbsp;
                continue;
            }
        }
        out += pieces[i].text;
    }
    return out;
}

}  // namespace tarot
