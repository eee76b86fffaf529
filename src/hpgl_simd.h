// The reader's SIMD paths: a coordinate pair classified and converted in a
// few vector instructions. Internal to the reader; a build without SSE2, or
// configured with POLYXY_SIMD=OFF, leaves them out and reads every pair with
// the word-at-a-time token reader instead.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "build_options.h"
#include "hpgl_rules.h"

#if POLYXY_SIMD
#include <emmintrin.h>
#endif

#if POLYXY_SIMD

namespace polyxy {

// Bytes a plain pair may look at from its start: "-1234567,-1234567", the
// byte after it and, where that is a space or a carriage return, the next.
inline constexpr std::ptrdiff_t plain_pair_reach = 19;

// Masks for two_plain_numbers: for run lengths x and y (1 to 7), at
// [8 * x + y], the low nibble of the last x bytes of the first lane and of
// the last y bytes of the second.
alignas(16) inline constexpr auto digit_masks = [] {
    std::array<std::array<std::uint8_t, 16>, 64> masks{};
    for (std::size_t x = 1; x <= 7; ++x) {
        for (std::size_t y = 1; y <= 7; ++y) {
            for (std::size_t byte = 8 - x; byte < 8; ++byte) {
                masks[8 * x + y][byte] = 0x0F;
            }
            for (std::size_t byte = 16 - y; byte < 16; ++byte) {
                masks[8 * x + y][byte] = 0x0F;
            }
        }
    }
    return masks;
}();

// The numbers written by two runs of 1 to 7 digits, each given as
// text_word() of the 8 bytes that end with its last digit and negated when
// its sign is set, converted side by side and wrapped to 16 bits:
// digits_value() and wrap_to_16_bits() for two numbers at once.
[[gnu::always_inline]] inline void two_plain_numbers(std::uint64_t x_text, unsigned x_length,
                                                     unsigned x_sign, std::uint64_t y_text,
                                                     unsigned y_length, unsigned y_sign,
                                                     std::int16_t& x, std::int16_t& y)
{
    // Each run's last digit is its lane's last byte. The bytes before the
    // run are cleared, and its digits become 0 to 9, by one mask. Then
    // neighbours combine: digits into 2-digit numbers, those into 4-digit
    // ones, and those, with the sign as the sign of the weights, into the
    // whole number.
    const __m128i digits = _mm_and_si128(
        _mm_set_epi64x(static_cast<long long>(y_text), static_cast<long long>(x_text)),
        _mm_load_si128(
            reinterpret_cast<const __m128i*>(digit_masks[8 * x_length + y_length].data())));
    const __m128i zero = _mm_setzero_si128();
    const __m128i ten_one = _mm_set1_epi32(0x0001000A);
    const __m128i tens = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(digits, zero), ten_one),
                                         _mm_madd_epi16(_mm_unpackhi_epi8(digits, zero), ten_one));
    const __m128i ten_thousands = _mm_madd_epi16(tens, _mm_set1_epi32(0x00010064));
    // Lanes: x's high and low four digits, then y's, in 16 bits each.
    const __m128i halves = _mm_packs_epi32(ten_thousands, ten_thousands);
    alignas(16) static constexpr std::int16_t weights[4][8] = {
        {10000, 1, 10000, 1, 0, 0, 0, 0},
        {-10000, -1, 10000, 1, 0, 0, 0, 0},
        {10000, 1, -10000, -1, 0, 0, 0, 0},
        {-10000, -1, -10000, -1, 0, 0, 0, 0},
    };
    const __m128i signed_weights =
        _mm_load_si128(reinterpret_cast<const __m128i*>(weights[x_sign + 2 * y_sign]));
    const __m128i whole = _mm_madd_epi16(halves, signed_weights);
    x = static_cast<std::int16_t>(_mm_extract_epi16(whole, 0));
    y = static_cast<std::int16_t>(_mm_extract_epi16(whole, 2));
}

// The first byte from `at` on, before `end`, that ends an instruction being
// skipped (see ends_skipped_instruction), or `end`: 16 bytes at a time. Reads
// as far as 15 bytes past `end`.
[[gnu::always_inline]] inline const unsigned char* skipped_instruction_end(const unsigned char* at,
                                                                           const unsigned char* end)
{
    for (; at < end; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i ends = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(';')),
                                                       _mm_cmpeq_epi8(bytes, _mm_set1_epi8(':'))),
                                          _mm_cmpeq_epi8(bytes, _mm_set1_epi8(ETX)));
        const auto found = static_cast<unsigned>(_mm_movemask_epi8(ends));
        if (found != 0) {
            at += __builtin_ctz(found);
            return at < end ? at : end;
        }
    }
    return end;
}

// Plain pairs are taken out of windows of this many bytes, classified at once.
inline constexpr std::ptrdiff_t pair_window = 64;

// A pair that starts this far into its window or earlier lies wholly within
// it, and so do the 8-byte reads of its digits and the bytes after it.
inline constexpr unsigned last_pair_start = pair_window - plain_pair_reach;

// Every pair of a window takes at least 4 bytes of it ("1,2,").
inline constexpr unsigned pairs_per_window = (last_pair_start + 4) / 4;

// Bit i is set where byte i of a window is a digit, in `minus` where it is '-'.
struct window_classes {
    std::uint64_t digits;
    std::uint64_t minus;
};

// The classes of the 16 bytes at `at`, in the low 16 bits of each mask.
[[gnu::always_inline]] inline window_classes classes_of_16(const unsigned char* at)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    // Adding 0x80 - '0' moves '0' to '9' onto the ten lowest signed byte values.
    const __m128i shifted = _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(0x80 - '0')));
    const __m128i digits = _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(-128 + 10)));
    const __m128i minus = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('-'));
    // A mask of 16 bytes has no bits above the 16th: no need to clear them.
    return {static_cast<unsigned>(_mm_movemask_epi8(digits)),
            static_cast<unsigned>(_mm_movemask_epi8(minus))};
}

// The classes of the first 16 * `parts` bytes (1 or 4) of the window at `at`.
template <unsigned parts>
[[gnu::always_inline]] inline window_classes classify_window(const unsigned char* at)
{
    static_assert(parts == 1 || parts == 4);
    if constexpr (parts == 1) {
        return classes_of_16(at);
    } else {
        const window_classes a = classes_of_16(at);
        const window_classes b = classes_of_16(at + 16);
        const window_classes c = classes_of_16(at + 32);
        const window_classes d = classes_of_16(at + 48);
        return {a.digits | (b.digits << 16) | (c.digits << 32) | (d.digits << 48),
                a.minus | (b.minus << 16) | (c.minus << 32) | (d.minus << 48)};
    }
}

// The last byte of a window that a pair may look at.
inline constexpr unsigned last_window_byte = pair_window - 1;

// Where the spaces at byte `from` of the window at `at` end, at its last
// byte at the latest.
[[gnu::always_inline]] inline unsigned past_spaces_in(const unsigned char* at, unsigned from)
{
    while (from < last_window_byte && at[from] == ' ') {
        ++from;
    }
    return from;
}

// Where a number's token goes on after its digits end at byte `from` (at
// most the last): past a '.' and the digits after it, which the number
// drops, and past a carriage return, which the token takes in too.
[[gnu::always_inline]] inline unsigned past_token_tail(const unsigned char* at,
                                                       std::uint64_t others, unsigned from)
{
    if (at[from] == '.' && from < last_window_byte) {
        from += 1 + static_cast<unsigned>(__builtin_ctzll(others >> (from + 1)));
    }
    if (at[from] == '\r' && from < last_window_byte) {
        ++from;
    }
    return from;
}

// The pair at byte `start` of the window at `at` whose first number (an
// optional '-' and `x_length` digits from `x_digits`) is plain but what
// follows it is not the common comma and plain number: as the token reader
// reads them, decimals ("12.5"), a carriage return behind a number, spaces
// around the comma or in its place ("10 20", "10 , 20"), and spaces after
// the pair. Returns as plain_pair_in does, looking at no byte past the
// window.
struct taken_pair {
    unsigned after;
    std::int16_t x;
    std::int16_t y;
};

[[gnu::noinline]] inline taken_pair unusual_pair_in(const unsigned char* at, window_classes classes,
                                                    unsigned x_digits, unsigned x_length,
                                                    unsigned x_sign)
{
    const std::uint64_t others = ~classes.digits | (std::uint64_t{1} << 63);
    unsigned next = past_token_tail(at, others, x_digits + x_length);
    if (at[next] == ' ') {
        next = past_spaces_in(at, next);
        if (at[next] != ',') {
            goto second_number;
        }
    }
    if (at[next] != ',' || next >= last_window_byte) {
        return {0, 0, 0};
    }
    next = past_spaces_in(at, next + 1);
second_number:
    if (next >= last_window_byte - 1) {
        return {0, 0, 0};
    }
    const auto y_sign = static_cast<unsigned>((classes.minus >> next) & 1U);
    const unsigned y_digits = next + y_sign;
    const auto y_length = static_cast<unsigned>(__builtin_ctzll(others >> y_digits));
    if (y_length - 1U > 6U) {
        return {0, 0, 0};
    }
    unsigned after = past_token_tail(at, others, y_digits + y_length);
    token_class kind = class_of(at[after]);
    if (kind == TOKEN_SPACE) {
        after = past_spaces_in(at, after);
        kind = class_of(at[after]);
        if (kind == TOKEN_PART && starts_value_after_space(static_cast<char>(at[after]))) {
            kind = TOKEN_LETTER;  // it ends the token and stays, as a letter does
        }
    }
    if (kind == TOKEN_END) {
        ++after;
    } else if (kind != TOKEN_LETTER) {
        return {0, 0, 0};
    }
    taken_pair pair{after, 0, 0};
    two_plain_numbers(text_word(at + x_digits + x_length - 8), x_length, x_sign,
                      text_word(at + y_digits + y_length - 8), y_length, y_sign, pair.x, pair.y);
    return pair;
}

[[gnu::always_inline]] inline unsigned
take_unusual_pair(const unsigned char* at, const window_classes& classes, unsigned x_digits,
                  unsigned x_length, unsigned x_sign, std::int16_t& x, std::int16_t& y)
{
    const taken_pair pair = unusual_pair_in(at, classes, x_digits, x_length, x_sign);
    if (pair.after != 0) {
        x = pair.x;
        y = pair.y;
    }
    return pair.after;
}

// The plain pair at byte `start` (at most last_pair_start) of the window at
// `at`, read as two tokens would be read: an optional '-' and one to seven
// digits, a comma or a space, an optional '-' and one to seven digits, then
// a byte that ends a token (consumed), a letter, a line end, or a space
// before the next pair; or one of the less common pairs of unusual_pair_in,
// `with_unusual`. Returns where reading goes on after it, as an offset into
// the window, or 0, having stored nothing, for anything else. Where the pair
// ends follows from the window's masks, not from a chain of byte loads, so
// that consecutive pairs overlap in the processor. All the window's bytes
// must be input.
template <bool with_unusual = true>
[[gnu::always_inline]] inline unsigned plain_pair_in(const unsigned char* at,
                                                     const window_classes& classes, unsigned start,
                                                     std::int16_t& x, std::int16_t& y)
{
    // With the top bit set, a run reaching the end of the classified bytes
    // seems to end there, and the byte there, looked at below, turns it
    // away; and the shifted word is never 0, so the count needs no test.
    const std::uint64_t others = ~classes.digits | (std::uint64_t{1} << 63);
    const auto x_sign = static_cast<unsigned>((classes.minus >> start) & 1U);
    const unsigned x_digits = start + x_sign;
    const auto x_length = static_cast<unsigned>(__builtin_ctzll(others >> x_digits));
    const unsigned x_end = x_digits + x_length;
    if (x_length - 1U > 6U) {
        return 0;
    }
    if (at[x_end] != ',') [[unlikely]] {
        // One space in place of the comma is common too: it ends the token
        // where a number follows it, and anything else is not a number.
        if (at[x_end] != ' ') {
            return with_unusual ? take_unusual_pair(at, classes, x_digits, x_length, x_sign, x, y)
                                : 0;
        }
    }
    const unsigned y_start = x_end + 1;
    const auto y_sign = static_cast<unsigned>((classes.minus >> y_start) & 1U);
    const unsigned y_digits = y_start + y_sign;
    const auto y_length = static_cast<unsigned>(__builtin_ctzll(others >> y_digits));
    unsigned after = y_digits + y_length;
    if (y_length - 1U > 6U) [[unlikely]] {
        return with_unusual ? take_unusual_pair(at, classes, x_digits, x_length, x_sign, x, y) : 0;
    }
    // Branches, not arithmetic on the byte: where the next pair starts
    // stays independent of this load.
    // Inside a list, a comma: one test before the token classes.
    if (at[after] == ',') [[likely]] {
        ++after;
    } else {
        switch (class_of(at[after])) {
        case TOKEN_END: ++after; break;
        case TOKEN_LETTER: break;
        default:
            // A line end after the pair is common; its carriage return
            // belongs to the token, its line feed ends it. So is one space
            // before the next pair, which ends the token there.
            if (at[after] == '\r' && at[after + 1] == '\n') {
                after += 2;
            } else if (at[after] == ' ' && starts_parameter(static_cast<char>(at[after + 1]))) {
                ++after;
            } else {
                return with_unusual
                           ? take_unusual_pair(at, classes, x_digits, x_length, x_sign, x, y)
                           : 0;
            }
            break;
        }
    }
    two_plain_numbers(text_word(at + x_digits + x_length - 8), x_length, x_sign,
                      text_word(at + y_digits + y_length - 8), y_length, y_sign, x, y);
    return after;
}

}  // namespace polyxy

#endif
