// The number a parameter token's text gives: the digits it begins with,
// wrapped to 16 bits. Internal to the reader.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decimal_digits.h"
#include "hpgl_rules.h"

namespace polyxy {

// A magnitude, negated when `negative`, reduced modulo 65536 into the signed
// 16-bit range. Unsigned arithmetic wraps modulo 2^32, a multiple of 65536,
// so the low 16 bits of any magnitude built up digit by digit stay exact.
[[gnu::always_inline]] inline std::int16_t wrap_to_16_bits(std::uint32_t magnitude, bool negative)
{
    if (negative) {
        magnitude = 0U - magnitude;
    }
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(magnitude));
}

// The number a token's text begins with: blanks and tabs passed over, an
// optional sign, then decimal digits up to the first other character; no
// digits give 0. The text is fed in the pieces it is read in, each of which
// must have 7 bytes of room behind it for reads of a word at a time.
class token_number {
public:
    [[gnu::always_inline]] void append(const unsigned char* text, std::size_t length)
    {
        const unsigned char* const end = text + length;
        if (phase_ == phase::leading) {
            // Most tokens start with their digits.
            if (!is_digit(static_cast<char>(*text))) [[unlikely]] {
                while (text != end && (*text == ' ' || *text == '\t')) {
                    ++text;
                }
                if (text == end) {
                    return;
                }
                negative_ = *text == '-';
                text += (*text == '-' || *text == '+') ? 1 : 0;
            }
            phase_ = phase::digits;
            // The whole token mostly: up to 8 digits, read as one word.
            const auto left = static_cast<std::size_t>(end - text);
            if (left - 1 < 8) {
                const std::uint64_t values = digit_values(text_word(text));
                if (digit_run_length(values) >= left) {
                    magnitude_ = digits_value(values, static_cast<unsigned>(left));
                    return;
                }
            }
        }
        if (phase_ == phase::digits) {
            while (text != end && is_digit(static_cast<char>(*text))) {
                magnitude_ = magnitude_ * 10 + static_cast<std::uint32_t>(*text++ - '0');
            }
            if (text != end) {
                phase_ = phase::done;  // later pieces cannot go on with digits
            }
        }
    }

    // The whole number of the token is `number`, as short_token gives it:
    // later characters cannot go on with it.
    [[gnu::always_inline]] void set(std::uint32_t number)
    {
        magnitude_ = number;
        negative_ = false;
        phase_ = phase::done;
    }

    [[gnu::always_inline]] std::int16_t value() const
    {
        return wrap_to_16_bits(magnitude_, negative_);
    }

private:
    enum class phase : std::uint8_t { leading, digits, done };
    phase phase_ = phase::leading;
    bool negative_ = false;
    std::uint32_t magnitude_ = 0;
};

}  // namespace polyxy
