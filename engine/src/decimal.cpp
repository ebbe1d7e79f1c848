// Decimal numbers: the standard library's conversions where it has them for double, else strtod and
// snprintf, which every C library has. The program never sets a locale, so both use the C one.
#include "decimal.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <version>

namespace engine::decimal {

namespace {
bool digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

read_result portable_read(const char* first, const char* last) {
    // The span from_chars would take: digits, a point and digits, then an exponent only if it has digits.
    const char* p = first;
    bool any = false, nonzero = false;
    for (; p < last && digit(*p); ++p) any = true, nonzero |= *p != '0';
    if (p < last && *p == '.')
        for (++p; p < last && digit(*p); ++p) any = true, nonzero |= *p != '0';
    if (!any) return {};
    if (p < last && (*p == 'e' || *p == 'E')) {
        const char* e = p + 1;
        if (e < last && (*e == '+' || *e == '-')) ++e;
        if (e < last && digit(*e)) {
            while (e < last && digit(*e)) ++e;
            p = e;
        }
    }
    const std::string text(first, p);
    read_result r;
    r.length = text.size();
    r.value = std::strtod(text.c_str(), nullptr);
    // strtod also flags results below the normal range; from_chars only those it cannot hold at all.
    if (std::isinf(r.value) || (r.value == 0 && nonzero)) {
        r.value = 0;
        r.out_of_range = true;
    }
    return r;
}

std::string portable_write(double v) {
    if (v == 0) return std::signbit(v) ? "-0" : "0";
    // The fewest significant digits that read back the same; printf rounds them correctly.
    char sci[40];
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(sci, sizeof sci, "%.*e", digits - 1, v);
        if (std::strtod(sci, nullptr) == v) break;
    }
    // sci is [-]d[.ddd]e(+|-)XX: split it into sign, digits and exponent.
    std::string s(sci);
    const bool negative = s[0] == '-';
    const std::size_t e = s.find('e');
    std::string mantissa = s.substr(negative ? 1 : 0, e - (negative ? 1 : 0));
    const int exponent = std::atoi(s.c_str() + e + 1);
    std::string digits;
    for (char c : mantissa)
        if (c != '.') digits += c;
    const int n = static_cast<int>(digits.size());
    std::string fixed;
    if (exponent >= n - 1) {
        // A whole number is written with all its digits, as printf's %f does, not padded with zeros.
        char whole[320];
        std::snprintf(whole, sizeof whole, "%.0f", std::fabs(v));
        fixed = whole;
    } else if (exponent >= 0)
        fixed = digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
                digits.substr(static_cast<std::size_t>(exponent + 1));
    else
        fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    const std::string scientific = s.substr(negative ? 1 : 0);
    return (negative ? "-" : "") + (fixed.size() <= scientific.size() ? fixed : scientific);
}

#if defined(__cpp_lib_to_chars)
read_result read(const char* first, const char* last) {
    read_result r;
    const auto [ptr, ec] = std::from_chars(first, last, r.value, std::chars_format::general);
    if (ec == std::errc::invalid_argument) return {};
    r.length = static_cast<std::size_t>(ptr - first);
    if (ec == std::errc::result_out_of_range) {
        r.value = 0;
        r.out_of_range = true;
    }
    return r;
}

std::string write(double v) {
    char buf[64];
    const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, ptr);
}
#else
read_result read(const char* first, const char* last) { return portable_read(first, last); }
std::string write(double v) { return portable_write(v); }
#endif

}  // namespace engine::decimal
