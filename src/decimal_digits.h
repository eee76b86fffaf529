// Decimal digits eight at a time, in one 64-bit word: which bytes of a word
// are digits, how many lead it, and the number they write, from three
// multiplications. Arithmetic on text alone: it knows nothing of HPGL, and
// the same bytes give the same numbers on every byte order. Internal to the
// reader.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace polyxy {

// The 8 bytes at `at`, first byte lowest.
[[gnu::always_inline]] inline std::uint64_t text_word(const unsigned char* at)
{
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
        word = __builtin_bswap64(word);
    }
    return word;
}

// Digits of a text word become the byte values 0 to 9 (by exclusive or).
[[gnu::always_inline]] inline std::uint64_t digit_values(std::uint64_t text)
{
    return text ^ (0x0101010101010101ULL * '0');
}

// The top bit of each byte of digit_values() that is no digit. A carry out
// of a byte only reaches later bytes, and only from a byte of 0x80 or more:
// the flags are exact up to and including the first such byte.
[[gnu::always_inline]] inline std::uint64_t non_digit_flags(std::uint64_t values)
{
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    return (values | (values + ones * 0x76)) & (ones * 0x80);
}

// How many of the first bytes of digit_values() are digits, 0 to 8.
[[gnu::always_inline]] inline unsigned digit_run_length(std::uint64_t values)
{
    const std::uint64_t others = non_digit_flags(values);
    return others == 0 ? 8U : static_cast<unsigned>(std::countr_zero(others)) / 8U;
}

// The first `length` (1 to 8) digit values moved to the top of the word,
// behind leading zeros: eight digits that write the same number.
[[gnu::always_inline]] inline std::uint64_t as_eight_digits(std::uint64_t values, unsigned length)
{
    return values << (8 * (8 - length));
}

// The number that eight digit values write, combined pairwise: 1-digit
// into 2-digit into 4-digit into 8-digit.
[[gnu::always_inline]] inline std::uint32_t eight_digits_value(std::uint64_t v)
{
    v = v * 10 + (v >> 8);
    v = (((v & 0x000000FF000000FFULL) * 0x000F424000000064ULL) +
         (((v >> 16) & 0x000000FF000000FFULL) * 0x0000271000000001ULL)) >>
        32;
    return static_cast<std::uint32_t>(v);
}

// The number written by the first `length` (0 to 8) digit values.
[[gnu::always_inline]] inline std::uint32_t digits_value(std::uint64_t values, unsigned length)
{
    return length == 0 ? 0 : eight_digits_value(as_eight_digits(values, length));
}

// The number written by the `length` (1 to 8) digits at `digits`, which has
// 8 bytes readable.
[[gnu::always_inline]] inline std::uint32_t number_of_digits_at(const unsigned char* digits,
                                                                unsigned length)
{
    return eight_digits_value(as_eight_digits(digit_values(text_word(digits)), length));
}

// A short number read from one word: where the text at `at` (8 bytes
// readable) begins with an optional '-' and 1 to 7 digits, returns how many
// bytes those are and gives their number, negated for the '-', modulo 2^32;
// else 0. Only the bytes it counts are the number's: the caller tests the
// one after.
[[gnu::always_inline]] inline unsigned short_token(const unsigned char* at, std::uint32_t& number)
{
    const std::uint64_t text = text_word(at);
    const unsigned sign = (text & 0xFFU) == '-' ? 1U : 0U;
    const std::uint64_t values = digit_values(text >> (8 * sign));
    const unsigned length = digit_run_length(values);
    if (length == 0 || length + sign >= 8) [[unlikely]] {
        return 0;
    }
    const std::uint32_t magnitude = digits_value(values, length);
    number = sign != 0 ? 0U - magnitude : magnitude;
    return length + sign;
}

}  // namespace polyxy
