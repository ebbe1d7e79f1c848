#pragma once
// UTF-8 helpers of the engine on top of the shared decoder (platform/utf8.hpp): writing, offsets and
// clean copies.
#include "platform/utf8.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::utf8 {

using namespace platform::utf8;  // decode, decode_at, next, length, replacement

// Appends the UTF-8 form of cp (U+FFFD for what is not a scalar value).
void append(std::string& out, char32_t cp);

// Byte offset of character k (0-based); s.size() when the text has k characters or fewer.
std::size_t offset(std::string_view s, std::size_t k);
bool valid(std::string_view s);
// The same text with every ill-formed byte written as U+FFFD.
std::string normalized(std::string_view s);
void append_normalized(std::string& out, std::string_view s);

}  // namespace engine::utf8
