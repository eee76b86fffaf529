// The reading rules of HPGL that hold for single bytes, each defined once:
// which bytes are blanks, terminators, letters and digits; how a byte acts
// inside a parameter token; what starts a parameter; what a mnemonic is
// worth; the classes a block is sorted into; the number a token's text
// begins with; and what ends each token of a pair read in one look. The
// grammar (hpgl_grammar.h) and both sources ask these. Internal to the
// reader.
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

// The instructions that show a drawing is HPGL, counted for the not-HPGL
// verdict: PA, PR and PD, not PU.
[[gnu::always_inline]] constexpr bool is_plot_instruction(int code)
{
    return code == CODE_PA || code == CODE_PR || code == CODE_PD;
}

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
    // One comparison: a byte below '0' wraps to far above 9.
    return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0' <= 9U;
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

// The codes of the mnemonics that a letter and any byte after it make, both
// folded to upper case: indexed by the letter's low five bits, the same in
// both cases, and by the byte as it is, so that a mnemonic's code is one
// load.
constexpr std::array<std::array<std::uint8_t, 256>, 32> make_mnemonic_codes()
{
    std::array<std::array<std::uint8_t, 256>, 32> table{};
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        for (int c = 0; c < 256; ++c) {
            const char second = fold_to_upper(static_cast<char>(c));
            table[static_cast<std::size_t>(letter & 31)][static_cast<std::size_t>(c)] =
                static_cast<std::uint8_t>(mnemonic_code(letter, second));
        }
    }
    return table;
}

inline constexpr std::array<std::array<std::uint8_t, 256>, 32> mnemonic_codes =
    make_mnemonic_codes();
static_assert(CODE_DT <= 255, "every code fits the table's bytes");

// The code of the mnemonic that `letter`, of either case, and the byte after
// it make, as they stand in the input.
[[gnu::always_inline]] inline int code_of_mnemonic(char letter, unsigned char second)
{
    return mnemonic_codes[static_cast<unsigned char>(letter) & 31U][second];
}

// The classes that a block of input is sorted into, 64 bytes at a time, for
// the reader's questions that span many bytes: where a run of blanks ends,
// where a token's characters end, where the next terminator stands. One bit
// each; a byte may be in several.
enum block_class : std::uint8_t {
    CLASS_BLANK = 1,  // is_blank: passed over in skipping mode
    CLASS_PART = 2,   // TOKEN_PART: goes into a token
    CLASS_STOP = 4,   // ends_skipped_instruction
    CLASS_ETX = 8,    // ends a label
    // In the table alone, for the question whether a parameter list goes on.
    CLASS_TERMINATOR = 16,  // is_terminator
    CLASS_PARAMETER = 32,   // starts_parameter
};

constexpr std::array<std::uint8_t, 256> make_block_classes()
{
    const std::array<token_class, 256> token_classes = make_token_classes();
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const auto byte = static_cast<unsigned char>(c);
        unsigned bits = 0;
        const auto bit = [](bool in, block_class kind) { return in ? unsigned{kind} : 0U; };
        bits |= bit(is_blank(byte), CLASS_BLANK);
        bits |= bit(token_classes[byte] == TOKEN_PART, CLASS_PART);
        bits |= bit(ends_skipped_instruction(byte), CLASS_STOP);
        bits |= bit(static_cast<char>(byte) == ETX, CLASS_ETX);
        bits |= bit(is_terminator(static_cast<char>(byte)), CLASS_TERMINATOR);
        bits |= bit(starts_parameter(static_cast<char>(byte)), CLASS_PARAMETER);
        table[byte] = static_cast<std::uint8_t>(bits);
    }
    return table;
}

// The reader's two byte tables, in one object: a hot loop needs one register
// to reach both.
struct reading_tables {
    std::array<token_class, 256> token_classes;
    std::array<std::uint8_t, 256> block_classes;
};

inline constexpr reading_tables tables = {make_token_classes(), make_block_classes()};

[[gnu::always_inline]] constexpr token_class class_of(unsigned char c)
{
    return tables.token_classes[c];
}

// The byte that ended a run of token characters, and its class.
struct token_end {
    unsigned byte;
    token_class kind;
};

[[gnu::always_inline]] constexpr token_end ended_by(unsigned byte)
{
    return {byte, class_of(static_cast<unsigned char>(byte))};
}

[[gnu::always_inline]] constexpr bool in_class(unsigned char c, block_class kind)
{
    return (tables.block_classes[c] & kind) != 0;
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

// A short token read from one word, the common case: where the text at `at`
// (8 bytes readable) begins with an optional '-' and 1 to 7 digits, returns
// how many bytes those are and gives their number, negated for the '-',
// modulo 2^32 (whose low 16 bits are what wrap_to_16_bits keeps); else 0.
// Only the bytes it counts are the token's: the caller tests the one after.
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
