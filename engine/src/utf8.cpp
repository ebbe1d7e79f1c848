/*
 * Writes, measures and checks UTF-8 byte strings. Checking and normalizing share one walk: runs of
 * ASCII are skipped eight bytes at a time and other bytes are decoded where they stand. valid
 * stops at the first malformed byte, while append_normalized puts the replacement character in its
 * place and goes on.
 */
#include "engine/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace engine::utf8 {

void append(std::string& out, char32_t cp) {
    // Surrogates and values above 0x10FFFF have no UTF-8 form.
    if (cp >= 0xD800 && (cp < 0xE000 || cp > 0x10FFFF)) cp = replacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        // The lead byte takes the high bits and each byte after it six more: U+0416 becomes D0 96.
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// The byte position after k characters; a k beyond the end gives s.size().
std::size_t offset(std::string_view s, std::size_t k) {
    std::size_t i = 0;
    while (k > 0 && i < s.size()) {
        i = static_cast<unsigned char>(s[i]) < 0x80 ? i + 1 : next(s, i);
        --k;
    }
    return i;
}

namespace {
// The first byte at or after i that is not ASCII, or the end; eight bytes at a time, as user-tag results
// (all of which are checked) are mostly ASCII markup.
std::size_t past_ascii(std::string_view s, std::size_t i) {
    constexpr std::uint64_t high_bits = 0x8080808080808080u;
    for (std::uint64_t w; i + 8 <= s.size(); i += 8) {
        std::memcpy(&w, s.data() + i, 8);
        // Some byte in this block is not ASCII; the byte loop below finds which.
        if (w & high_bits) break;
    }
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
    return i;
}
}  // namespace

bool valid(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            i = past_ascii(s, i);
            continue;
        }
        // Two bytes, as every Cyrillic letter is: checked here, without decoding.
        if (b >= 0xC2 && b <= 0xDF && i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) {
            // Lead bytes C0 and C1 are left out of the range because they could only begin
            // overlong forms.
            i += 2;
            continue;
        }
        const decoded d = decode_at(s, i);
        if (!d.valid) return false;
        i += d.len;
    }
    return true;
}

void append_normalized(std::string& out, std::string_view s) {
    std::size_t run = 0;  // start of the well-formed run not yet copied
    for (std::size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            i = past_ascii(s, i);
            continue;
        }
        const decoded d = decode_at(s, i);
        if (!d.valid) {
            // Copies the good run before the bad byte, then the replacement, and starts a new run
            // behind it.
            out.append(s.substr(run, i - run));
            append(out, replacement);
            run = i + 1;
        }
        i += d.len;
    }
    out.append(s.substr(run));
}

std::string normalized(std::string_view s) {
    std::string out;
    // Only a first guess: a replacement takes three bytes, so the result can be longer than the
    // input.
    out.reserve(s.size());
    append_normalized(out, s);
    return out;
}

}  // namespace engine::utf8
