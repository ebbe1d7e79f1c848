#include "content/typograph.hpp"

#include "engine/utf8.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

namespace tarot {
namespace {

constexpr std::string_view nbsp = "\u00A0";

bool is_letter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0x410 && c <= 0x44F) || c == 0x401 ||
           c == 0x451;
}
bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_word_char(char32_t c) { return is_letter(c) || is_digit(c); }
bool is_dash(char32_t c) { return c == 0x2014 || c == 0x2013; }
bool is_unit_sign(char32_t c) { return c == '%' || c == 0x2030 || c == 0xB0 || c == 0x20BD || c == '$'; }

char32_t lower(char32_t c) {
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c == 0x401) return 0x451;
    if (c >= 'A' && c <= 'Z') return c + 0x20;
    return c;
}

// Short words that belong with the word after them: a line never ends in one. The one-letter words
// ("в", "и", "а") are all tied, whatever they are.
constexpr std::array<std::u32string_view, 13> tied_to_next = {U"во", U"до", U"за", U"из", U"ко", U"на", U"не",
                                                              U"ни", U"но", U"об", U"от", U"по", U"со"};
// Particles that lean on the word before them: a line never starts with one.
constexpr std::array<std::u32string_view, 3> tied_to_previous = {U"бы", U"же", U"ли"};

bool listed(const auto& list, std::u32string_view word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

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

    const auto n = static_cast<std::ptrdiff_t>(pieces.size());
    auto cp_at = [&](std::ptrdiff_t j) -> char32_t {
        return j < 0 || j >= n ? 0 : pieces[static_cast<std::size_t>(j)].cp;
    };
    // The word that ends just before position `end` (exclusive) or starts at `start`, lower-cased; empty
    // when a letter or digit runs on past the limit of four letters, which is longer than any listed word.
    auto word_before = [&](std::ptrdiff_t end) {
        std::u32string w;
        std::ptrdiff_t j = end - 1;
        for (; j >= 0 && is_letter(cp_at(j)) && w.size() < 4; --j) w.insert(w.begin(), lower(cp_at(j)));
        return is_word_char(cp_at(j)) ? std::u32string() : w;
    };
    auto word_after = [&](std::ptrdiff_t start) {
        std::u32string w;
        std::ptrdiff_t j = start;
        for (; j < n && is_letter(cp_at(j)) && w.size() < 4; ++j) w.push_back(lower(cp_at(j)));
        return is_word_char(cp_at(j)) ? std::u32string() : w;
    };

    std::string out;
    out.reserve(s.size() + s.size() / 16);
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        const piece& p = pieces[static_cast<std::size_t>(i)];
        if (p.cp == ' ') {
            const char32_t before = cp_at(i - 1), after = cp_at(i + 1);
            const bool something_after = after != 0 && after != ' ' && after != 0xA0 && !is_dash(after);
            const std::u32string left = word_before(i), right = word_after(i + 1);
            auto is_short = [](const std::u32string& w) { return w.size() == 1 || listed(tied_to_next, w); };
            const bool short_word_before = is_short(left);
            const bool particle_after = listed(tied_to_previous, right) && is_word_char(before);
            // "в 5 и 6": a short word after a number goes with what follows it instead.
            const bool number_and_unit =
                is_digit(before) && ((is_letter(after) && !is_short(right)) || is_unit_sign(after));
            const bool sign_and_number = (before == 0x2116 || before == 0xA7) && is_digit(after);
            if (is_dash(after) || (short_word_before && something_after) || particle_after || number_and_unit ||
                sign_and_number) {
                out += nbsp;
                continue;
            }
        }
        out += p.text;
    }
    return out;
}

}  // namespace tarot
