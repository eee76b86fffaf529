// The common pair of a parameter list read in one look at its bytes: two
// short tokens and what ends them, and their numbers, from the digit mask of
// 16 or 32 bytes (byte_classes.h), without a byte-by-byte loop.
//
// The look restates, for the shapes it takes, rules that are written once
// elsewhere, and must be changed with them:
//   - what ends a token (class_of, get_value): a byte of TOKEN_END ends it
//     and is consumed; a letter ends it and stays, which the look leaves to
//     the token rule;
//   - the spaces inside a token (rest_of_value, starts_value_after_space):
//     the look takes one space, and only before a digit or a '-', where the
//     rule ends the token;
//   - a carriage return, like any byte of TOKEN_PART, enters the token, and
//     the number ends before it;
//   - the number a token's text gives (token_number): an optional '-', the
//     digits, a fraction dropped;
//   - the most a token holds (token_capacity): the look's tokens, shorter
//     than the 32 bytes it sees, never reach it;
//   - where a list goes on (peek_at_arg_list): the caller looks only where a
//     digit stands.
// The tests that read generated pair lists by request, whole and one byte
// per read (tests/unit/pair_shapes_test.cpp) tell the look from the rules
// wherever the two part. Internal to the reader.
#pragma once

#include <bit>
#include <cstdint>

#include "byte_classes.h"
#include "decimal_digits.h"
#include "hpgl_rules.h"

namespace polyxy {

// What ends each token of a pair read in one look (short_pair): the first
// at a byte of TOKEN_END, or at one space before the second.
[[gnu::always_inline]] inline bool ends_first_of_pair(unsigned char c)
{
    const token_class kind = class_of(c);
    return kind == TOKEN_END || kind == TOKEN_SPACE;
}

// The second at a byte of TOKEN_END; at CR LF, the CR being a character of
// the token; or at one space before a digit or a '-', which stays, to start
// the next value. Gives how many bytes from `at` on that takes: the ender,
// and the LF after a CR; 0 where the token does not end so.
[[gnu::always_inline]] inline unsigned ends_second_of_pair(const unsigned char* at)
{
    const bool line_end = at[0] == '\r' && at[1] == '\n';
    const bool ended = class_of(at[0]) == TOKEN_END || line_end ||
                       (at[0] == ' ' && in_class(at[1], CLASS_PARAMETER));
    return ended ? 1U + (line_end ? 1U : 0U) : 0U;
}

// A pair with a sign or a fraction in a token, from one look at 32 bytes
// (48 readable): each token an optional '-', 1 to 8 digits and an optional
// fraction ('.' and digits), ended as ends_first_of_pair and
// ends_second_of_pair say. Returns the bytes taken and gives the numbers as
// short_pair() does; else 0.
[[gnu::always_inline]] inline unsigned
pair_with_signs_or_fractions(const unsigned char* at, std::uint32_t& x, std::uint32_t& y)
{
    // Every bit past the 32 is set: a run of digits, a token's or its
    // fraction's, ends at the 32 bytes wherever it starts, even where the
    // first token's fraction fills them, so that no token is taken from
    // bytes past them and nothing past the 48 is read.
    const std::uint64_t others = non_digits_of_16(at) |
                                 (std::uint64_t{non_digits_of_16(at + 16)} << 16) |
                                 (~std::uint64_t{0} << 32);
    // One token from `start`: where its sign and digits begin, how many
    // digits, and where its characters end.
    struct token_shape {
        unsigned sign;
        unsigned digits;
        unsigned end;
    };
    const auto shape = [&](unsigned start) {
        const unsigned sign = at[start] == '-' ? 1U : 0U;
        const auto digits = static_cast<unsigned>(std::countr_zero(others >> (start + sign)));
        unsigned end = start + sign + digits;
        if (at[end] == '.') {
            end += 1 + static_cast<unsigned>(std::countr_zero(others >> (end + 1)));
        }
        return token_shape{sign, digits, end};
    };
    const token_shape first = shape(0);
    if (first.digits - 1 >= 8 || !ends_first_of_pair(at[first.end])) {
        return 0;
    }
    const unsigned y_start = first.end + 1;
    const token_shape second = shape(y_start);
    const unsigned ender = second.digits - 1 < 8 ? ends_second_of_pair(at + second.end) : 0U;
    if (ender == 0) {
        return 0;
    }
    const auto number = [at](unsigned digits_at, const token_shape& token) {
        const std::uint32_t magnitude = number_of_digits_at(at + digits_at, token.digits);
        return (magnitude ^ (0U - token.sign)) + token.sign;
    };
    x = number(first.sign, first);
    y = number(y_start + second.sign, second);
    return second.end + ender;
}

// The common pair, read from one look at 16 bytes: where the text at `at`
// (48 bytes readable), which begins with a digit, is two short tokens (1 to
// 7 digits, the second perhaps a '-' and 1 to 6), each ended as
// ends_first_of_pair and ends_second_of_pair say, returns how many bytes
// those are with their ends and gives the numbers as short_token() does;
// else, where a token has a fraction or a longer signed one follows, what
// pair_with_signs_or_fractions() gives.
[[gnu::always_inline]] inline unsigned short_pair(const unsigned char* at, std::uint32_t& x,
                                                  std::uint32_t& y)
{
    // The bits past the 16 end a run of digits that would reach beyond
    // them, and keep each mask shifted below from being zero, which
    // __builtin_ctz does not take.
    const unsigned others = non_digits_of_16(at) | 0xFFFF0000U;
    const auto x_digits = static_cast<unsigned>(__builtin_ctz(others));
    const unsigned y_start = x_digits + 1;
    const auto y_digits = static_cast<unsigned>(__builtin_ctz(others >> y_start));
    const unsigned y_end = y_start + y_digits;
    unsigned ender = 0;
    const bool x_whole = x_digits - 1 < 7 && ends_first_of_pair(at[x_digits]);
    if (x_whole && y_digits - 1 < 7) [[likely]] {
        ender = ends_second_of_pair(at + y_end);
    }
    if (ender == 0) [[unlikely]] {
        if (x_whole && at[y_start] == '-') {
            // The second token's digits after its sign, from the same look:
            // 7 characters at the most, as in short_token().
            const auto digits = static_cast<unsigned>(__builtin_ctz(others >> (y_start + 1)));
            const unsigned end = y_start + 1 + digits;
            const unsigned signed_ender = digits - 1 < 6 ? ends_second_of_pair(at + end) : 0U;
            if (signed_ender != 0) {
                x = number_of_digits_at(at, x_digits);
                y = 0U - number_of_digits_at(at + y_start + 1, digits);
                return end + signed_ender;
            }
        }
        const bool sign_or_fraction = at[x_digits] == '.' || at[y_start] == '-' || at[y_end] == '.';
        return sign_or_fraction ? pair_with_signs_or_fractions(at, x, y) : 0U;
    }
    x = number_of_digits_at(at, x_digits);
    y = number_of_digits_at(at + y_start, y_digits);
    return y_end + ender;
}

}  // namespace polyxy
