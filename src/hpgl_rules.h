// The reading rules of HPGL, each defined once: which bytes are blanks,
// terminators, letters and digits; how a byte acts inside a parameter token;
// what starts a parameter; what a mnemonic is worth; and how decimal digits
// become a 16-bit value. Every reading path, by request or in place, asks
// these. Internal to the reader.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace polyxy {

inline constexpr char ETX = 0x03;  // ends labels and instructions
inline constexpr char ETB = 0x17;  // taken as a mnemonic start, always code 0

// Instruction codes, as the mnemonic table gives them.
enum instruction_code : int {
    CODE_OTHER = 0,
    CODE_PA = 1,
    CODE_PR = 2,
    CODE_PU = 3,
    CODE_PD = 4,
    CODE_LB = 5,
    CODE_SP = 6,
    CODE_DT = 100,  // recognised, but no handler: skipped like CODE_OTHER
};

// Passed over in skipping mode: space, tab, line feed, carriage return, NUL.
[[gnu::always_inline]] constexpr bool is_blank(unsigned char c)
{
    constexpr std::uint64_t blanks =
        (1ULL << 0x00) | (1ULL << '\t') | (1ULL << '\n') | (1ULL << '\r') | (1ULL << ' ');
    return c <= ' ' && ((blanks >> c) & 1U) != 0;
}

[[gnu::always_inline]] constexpr bool is_terminator(char c)
{
    return c == ';' || c == '\n' || c == ':' || c == ETX;
}

// Where an instruction without a handler ends, skipped in skipping mode: at
// a terminator that is not a blank, so not at a line feed.
[[gnu::always_inline]] constexpr bool ends_skipped_instruction(unsigned char c)
{
    return !is_blank(c) && is_terminator(static_cast<char>(c));
}

[[gnu::always_inline]] constexpr bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

[[gnu::always_inline]] constexpr bool is_letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr char fold_to_upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// A parameter list goes on only where one of these follows; anything else
// ends it.
[[gnu::always_inline]] constexpr bool starts_parameter(char c)
{
    return is_digit(c) || c == '-';
}

// How a byte stands where a parameter list may go on: one table lookup for
// what is_blank(), starts_parameter() and is_terminator() say of it, in the
// order a list asks them.
enum list_class : std::uint8_t {
    LIST_PARAMETER = 0,   // starts a parameter
    LIST_BLANK = 1,       // passed over
    LIST_NUL = 2,         // passed over, and what follows the last byte read
    LIST_ENDS = 3,        // ends the list and stays for the next mnemonic search
    LIST_TERMINATOR = 4,  // ends the list and is consumed
};

// Whether a list ends at a byte of this class, and how many bytes its end
// takes: one test and one addition.
[[gnu::always_inline]] constexpr bool ends_list(list_class kind)
{
    return kind >= LIST_ENDS;
}

[[gnu::always_inline]] constexpr unsigned list_end_length(list_class kind)
{
    return kind - LIST_ENDS;
}

constexpr std::array<list_class, 256> make_list_classes()
{
    std::array<list_class, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        list_class kind = LIST_ENDS;
        if (c == 0) {
            kind = LIST_NUL;
        } else if (is_blank(static_cast<unsigned char>(c))) {
            kind = LIST_BLANK;
        } else if (starts_parameter(ch)) {
            kind = LIST_PARAMETER;
        } else if (is_terminator(ch)) {
            kind = LIST_TERMINATOR;
        }
        table[static_cast<std::size_t>(c)] = kind;
    }
    return table;
}

// After spaces inside a token, one of these ends the token and starts the
// next value, so that "10 20" is two values.
[[gnu::always_inline]] constexpr bool starts_value_after_space(char c)
{
    return is_digit(c) || c == '+' || c == '-' || c == '.';
}

// How a byte acts inside a parameter token.
enum token_class : std::uint8_t {
    TOKEN_PART = 0,    // appended to the token
    TOKEN_END = 1,     // ends the token and is consumed: NUL, comma, terminators
    TOKEN_LETTER = 2,  // ends the token and stays: it starts the next instruction
    TOKEN_SPACE = 3,   // never enters a token; see starts_value_after_space
};

constexpr std::array<token_class, 256> make_token_classes()
{
    std::array<token_class, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        token_class kind = TOKEN_PART;
        if (c == 0 || ch == ',' || is_terminator(ch)) {
            kind = TOKEN_END;
        } else if (is_letter(ch)) {
            kind = TOKEN_LETTER;
        } else if (ch == ' ') {
            kind = TOKEN_SPACE;
        }
        table[static_cast<std::size_t>(c)] = kind;
    }
    return table;
}

// The code of a mnemonic whose two characters have been folded to upper case.
constexpr int mnemonic_code(char first, char second)
{
    const auto key = [](char a, char b) {
        return (static_cast<unsigned char>(a) << 8) | static_cast<unsigned char>(b);
    };
    switch (key(first, second)) {
    case key('P', 'A'): return CODE_PA;
    case key('P', 'R'): return CODE_PR;
    case key('P', 'U'): return CODE_PU;
    case key('P', 'D'): return CODE_PD;
    case key('L', 'B'): return CODE_LB;
    case key('S', 'P'): return CODE_SP;
    case key('D', 'T'): return CODE_DT;
    default: return CODE_OTHER;
    }
}

// mnemonic_code() of a letter and the byte after it as they stand in the
// input, indexed by first + 256 * second; -1 where the first is not a letter
// or the second is a blank, which only the mnemonic search reads.
constexpr std::array<std::int8_t, 65536> make_mnemonic_codes()
{
    // Few steps for the bytes that are not letters: compilers limit how
    // much a constant expression may take.
    std::array<std::int8_t, 65536> codes{};
    codes.fill(-1);
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        for (std::size_t second = 0; second < 256; ++second) {
            const auto byte = static_cast<char>(second);
            if (!is_blank(static_cast<unsigned char>(second))) {
                const auto code =
                    static_cast<std::int8_t>(mnemonic_code(letter, fold_to_upper(byte)));
                codes[static_cast<unsigned char>(letter) + 256 * second] = code;
                codes[static_cast<unsigned char>(letter + 32) + 256 * second] = code;
            }
        }
    }
    return codes;
}

// The reader's tables, in one object: the hot loop needs one register to
// reach them all.
struct reading_tables {
    std::array<list_class, 256> list_classes;
    std::array<token_class, 256> token_classes;
    std::array<std::int8_t, 65536> mnemonic_codes;
};

inline constexpr reading_tables tables = {make_list_classes(), make_token_classes(),
                                          make_mnemonic_codes()};

[[gnu::always_inline]] constexpr list_class list_class_of(unsigned char c)
{
    return tables.list_classes[c];
}

[[gnu::always_inline]] constexpr token_class class_of(unsigned char c)
{
    return tables.token_classes[c];
}

// The code of the mnemonic made of the letter at `at` and the byte after it,
// or -1 (see make_mnemonic_codes).
[[gnu::always_inline]] inline int mnemonic_at(const unsigned char* at)
{
    return tables.mnemonic_codes[at[0] | (std::size_t{at[1]} << 8)];
}

// Decimal digits, eight at a time.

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

// How many of the first bytes of digit_values() are digits, 0 to 8. A carry
// out of a byte only reaches later bytes, so the first flagged byte is exact.
[[gnu::always_inline]] inline unsigned digit_run_length(std::uint64_t values)
{
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    const std::uint64_t others = (values | (values + ones * 0x76)) & (ones * 0x80);
    return others == 0 ? 8U : static_cast<unsigned>(std::countr_zero(others)) / 8U;
}

// The number written by the first `length` (0 to 8) digit values.
[[gnu::always_inline]] inline std::uint32_t digits_value(std::uint64_t values, unsigned length)
{
    if (length == 0) {
        return 0;
    }
    // The digits, moved to the top of the word behind leading zeros, are
    // combined pairwise: 1-digit into 2-digit into 4-digit into 8-digit.
    std::uint64_t v = values << (8 * (8 - length));
    v = v * 10 + (v >> 8);
    v = (((v & 0x000000FF000000FFULL) * 0x000F424000000064ULL) +
         (((v >> 16) & 0x000000FF000000FFULL) * 0x0000271000000001ULL)) >>
        32;
    return static_cast<std::uint32_t>(v);
}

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

// Adds the digit run at `at` to `magnitude` (times ten for each digit) and
// returns where the run ends. Reads 8 bytes at a time, as far as 7 bytes past
// the run: the caller's text must have that room behind it.
inline const unsigned char* add_digit_run(const unsigned char* at, std::uint32_t& magnitude)
{
    static constexpr std::uint32_t powers_of_ten[9] = {1,      10,      100,      1000,     10000,
                                                       100000, 1000000, 10000000, 100000000};
    for (;;) {
        const std::uint64_t values = digit_values(text_word(at));
        const unsigned length = digit_run_length(values);
        magnitude = magnitude * powers_of_ten[length] + digits_value(values, length);
        at += length;
        if (length < 8) {
            return at;
        }
    }
}

}  // namespace polyxy
