// Decimal digits eight at a time: the values that the word arithmetic gives,
// checked against the text they come from, on either byte order.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "decimal_digits.h"

namespace polyxy {
namespace {

// `text` with room behind it for a word read at its last byte, filled with
// a byte that is no digit.
struct padded_text {
    explicit padded_text(std::string_view text)
    {
        bytes.fill('x');
        text.copy(reinterpret_cast<char*>(bytes.data()), text.size());
    }
    std::array<unsigned char, 24> bytes{};
};

TEST(DecimalDigits, TheNumberOfUpToEightDigitsIsTheirValue)
{
    const struct {
        std::string_view digits;
        std::uint32_t value;
    } cases[] = {
        {"0", 0},
        {"7", 7},
        {"10", 10},
        {"09", 9},
        {"123", 123},
        {"9999", 9999},
        {"10001", 10001},
        {"654321", 654321},
        {"1234567", 1234567},
        {"00000000", 0},
        {"00000001", 1},
        {"10000000", 10000000},
        {"12345678", 12345678},
        {"87654321", 87654321},
        {"99999999", 99999999},
    };
    for (const auto& c : cases) {
        const padded_text text(c.digits);
        const auto length = static_cast<unsigned>(c.digits.size());
        EXPECT_EQ(number_of_digits_at(text.bytes.data(), length), c.value) << c.digits;
        const std::uint64_t values = digit_values(text_word(text.bytes.data()));
        EXPECT_EQ(digits_value(values, length), c.value) << c.digits;
        // Eight digits with leading zeros write the same number.
        const padded_text eight(std::string(8 - c.digits.size(), '0') + std::string(c.digits));
        EXPECT_EQ(eight_digits_value(digit_values(text_word(eight.bytes.data()))), c.value)
            << c.digits;
    }
    EXPECT_EQ(digits_value(0, 0), 0U);
}

// Each byte at each place of a word of digits: where the digits that lead the
// word end, and which bytes are flagged, exact up to and including the first
// that is no digit.
TEST(DecimalDigits, EveryByteAtEveryPlaceEndsTheRunOfDigitsOrNot)
{
    for (unsigned b = 0; b < 256; ++b) {
        const bool digit = b >= '0' && b <= '9';
        for (unsigned place = 0; place < 8; ++place) {
            padded_text text("97531864");
            text.bytes[place] = static_cast<unsigned char>(b);
            const std::uint64_t values = digit_values(text_word(text.bytes.data()));
            EXPECT_EQ(digit_run_length(values), digit ? 8U : place)
                << "byte " << b << " at " << place;
            // A carry out of a byte of 0x80 or more may flag the bytes after it.
            const std::uint64_t exact =
                place == 7 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * place + 8)) - 1;
            EXPECT_EQ(non_digit_flags(values) & exact,
                      digit ? 0U : std::uint64_t{0x80} << (8 * place))
                << "byte " << b << " at " << place;
        }
    }
}

TEST(DecimalDigits, AShortNumberIsASignAndUpToSevenDigits)
{
    const struct {
        std::string_view text;
        unsigned length;  // 0: not a short number
        std::uint32_t number;
    } cases[] = {
        {"5,", 1, 5},
        {"0;", 1, 0},
        {"1234567,", 7, 1234567},
        {"9999999.5", 7, 9999999},
        {"007 ", 3, 7},
        {"-5,", 2, 0U - 5U},
        {"-0", 2, 0},
        {"-123456,", 7, 0U - 123456U},
        // Eight characters are too many, the sign among them.
        {"12345678", 0, 0},
        {"-1234567", 0, 0},
        {"-", 0, 0},
        {"-,", 0, 0},
        {"--5", 0, 0},
        {"+5", 0, 0},
        {",5", 0, 0},
        {".5", 0, 0},
    };
    for (const auto& c : cases) {
        const padded_text text(c.text);
        std::uint32_t number = 12345;
        EXPECT_EQ(short_token(text.bytes.data(), number), c.length) << c.text;
        if (c.length != 0) {
            EXPECT_EQ(number, c.number) << c.text;
        }
    }
}

}  // namespace
}  // namespace polyxy
