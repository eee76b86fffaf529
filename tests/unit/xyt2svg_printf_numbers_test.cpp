// The numbers of a picture written through printf, where the C++ library has
// no floating-point std::to_chars, must be the text std::to_chars writes.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "printf_numbers.h"

namespace xyt2svg {
namespace {

std::string to_chars_shortest(double value)
{
    char text[400];
    return {text, std::to_chars(text, text + sizeof text, value).ptr};
}

std::string to_chars_general3(double value)
{
    char text[400];
    return {text,
            std::to_chars(text, text + sizeof text, value, std::chars_format::general, 3).ptr};
}

// A fixed sequence of 64-bit values (splitmix64), so that a failure repeats.
std::uint64_t next_bits(std::uint64_t& state)
{
    std::uint64_t bits = state += 0x9E3779B97F4A7C15;
    bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9;
    bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EB;
    return bits ^ (bits >> 31);
}

TEST(Xyt2svgPrintfNumbers, WriteWhatToCharsWrites)
{
    // Where fixed and scientific notation are close in length, whole numbers
    // above 2^53 whose exact digits differ from their shortest ones (1e23),
    // values at the ends of the range, and widths around the rounding of
    // three digits.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.5,
                                  -0.1,
                                  1e-5,
                                  1.5e-5,
                                  0.001,
                                  123.25,
                                  1e15,
                                  1e16,
                                  1e21,
                                  1e22,
                                  1e23,
                                  -1e23,
                                  1.2345678901234567e20,
                                  9007199254740993.0,
                                  123456.0,
                                  1234567.5,
                                  5e-324,
                                  1.7976931348623157e308,
                                  2.2250738585072014e-308,
                                  0.0225,
                                  8.19,
                                  123.0,
                                  999.5,
                                  0.00999951,
                                  1e-7,
                                  12345.6};
    std::uint64_t state = 31;
    for (int i = 0; i < 20000; ++i) {
        std::uint64_t bits = next_bits(state);
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value)) {
            values.push_back(value);
        }
        // Short decimals, as other programs write coordinates, at all scales.
        const auto digits = static_cast<double>(next_bits(state) % 100000);
        const int scale = static_cast<int>(next_bits(state) % 60) - 30;
        values.push_back(digits * std::pow(10.0, scale));
    }
    for (const double value : values) {
        EXPECT_EQ(printf_shortest(value), to_chars_shortest(value)) << value;
        EXPECT_EQ(printf_general3(value), to_chars_general3(value)) << value;
    }
}

}  // namespace
}  // namespace xyt2svg
