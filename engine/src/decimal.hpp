#pragma once
// Decimal numbers of markup, read and written as std::from_chars and std::to_chars do for double: a
// read takes digits, a point and an exponent, never "inf", "nan" or hex; a write gives the shortest text
// that reads back the same, fixed or scientific, whichever is shorter. Some standard libraries (the
// libc++ of emscripten) lack both for double; there the portable versions serve.
#include <cstddef>
#include <string>

namespace engine::decimal {

struct read_result {
    double value = 0;
    std::size_t length = 0;     // characters taken; 0 when no number starts at first
    bool out_of_range = false;  // too large or too small for a double: value is then 0
};

read_result read(const char* first, const char* last);
std::string write(double v);  // v finite

// The same from strtod and printf in the C locale, whatever the standard library offers.
read_result portable_read(const char* first, const char* last);
std::string portable_write(double v);

}  // namespace engine::decimal
