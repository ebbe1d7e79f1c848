// Markup numbers read and written by the portable code where the standard library has no double
// conversions (the wasm build): the same results as from_chars and to_chars, which the native build has.
#include "decimal.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <random>
#include <version>

using engine::decimal::portable_read;
using engine::decimal::portable_write;

// Reading stops at the first character that cannot extend the number, and length counts what was
// taken. An exponent sign without digits is given back, so "1e+" yields 1 with length 1, while
// "2E-2" takes all four characters.
TEST(decimal_test, reads_the_span_that_from_chars_takes) {
    const struct {
        const char* text;
        double value;
        std::size_t length;
        bool out_of_range;
    } cases[] = {
        {"12", 12, 2, false},
        {"0.5", 0.5, 3, false},
        {".25|", 0.25, 3, false},
        {"5.", 5, 2, false},
        {"1e3x", 1000, 3, false},
        {"1e", 1, 1, false},
        {"1e+", 1, 1, false},
        {"2E-2", 0.02, 4, false},
        {"0x10", 0, 1, false},
        {"12px", 12, 2, false},
        {"1e999", 0, 5, true},
        {"1e-999", 0, 6, true},
        {"0e-999", 0, 6, false},
        {"abc", 0, 0, false},
        {".", 0, 0, false},
        {"", 0, 0, false},
        {"1.5e-310", 1.5e-310, 8, false},
    };
    for (const auto& c : cases) {
        const auto r = portable_read(c.text, c.text + std::strlen(c.text));
        EXPECT_EQ(r.length, c.length) << c.text;
        EXPECT_EQ(r.out_of_range, c.out_of_range) << c.text;
        // The table's 0 in an out-of-range row is only a filler, so it is not compared. Such input
        // still consumes its whole span: "1e999" has length 5.
        if (!c.out_of_range) {
            EXPECT_EQ(r.value, c.value) << c.text;
        }
#if defined(__cpp_lib_to_chars)
        const auto s = engine::decimal::read(c.text, c.text + std::strlen(c.text));
        EXPECT_EQ(r.length, s.length) << c.text;
        EXPECT_EQ(r.out_of_range, s.out_of_range) << c.text;
        // Unlike the table check, this one covers out-of-range rows too, so both readers must
        // leave the same value there. The comparison is exact, with no tolerance.
        EXPECT_EQ(r.value, s.value) << c.text;
#endif
    }
}

// The shorter notation wins and a tie goes to fixed: 0.001 and 1e-03 are both five characters, so
// "0.001" is expected, but 1e-05 beats 0.00001. Exponents have at least two digits.
TEST(decimal_test, writes_the_shortest_text_fixed_or_scientific) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{0.5, "0.5"},
                 {-0.25, "-0.25"},
                 {1.0 / 3, "0.3333333333333333"},
                 {123456.789, "123456.789"},
                 {0.001, "0.001"},
                 {1e-5, "1e-05"},
                 {1e20, "1e+20"},
                 {2.5e15, "2.5e+15"},
                 {1e22, "1e+22"},
                 {9239754508633071616.0, "9239754508633071616"},
                 {5e-324, "5e-324"},
                 {1.7976931348623157e308, "1.7976931348623157e+308"},
                 {0.1 + 0.2, "0.30000000000000004"},
                 {20.0 / 24, "0.8333333333333334"}};
    for (const auto& c : cases) EXPECT_EQ(portable_write(c.value), c.text) << c.text;
#if defined(__cpp_lib_to_chars)
    // Against the standard library on values of every size.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 20000; ++i) {
        // ldexp scales by powers of two, here from -90 to 90 in steps of three: mantissa 5 with
        // exponent 2 gives 5 * 2^6 = 320.
        const double v = std::ldexp(mantissa(rng), exponent(rng) * 3);
        char buf[64];
        const auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
        // to_chars writes no terminator, so the string is cut at p. ASSERT ends the loop at the
        // first mismatch.
        ASSERT_EQ(portable_write(v), std::string(buf, p)) << v;
    }
#endif
}
