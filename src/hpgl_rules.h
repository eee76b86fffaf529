// The reading rules of HPGL that hold for single bytes, each defined once,
// and their tables: which bytes are blanks, terminators, letters and digits;
// how a byte acts inside a parameter token; what starts a parameter; the
// classes a block is sorted into. The grammar (hpgl_grammar.h), both
// sources and the other rule headers ask these. Internal to the reader.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace polyxy {

inline constexpr char ETX = 0x03;  // ends labels and instructions
inline constexpr char ETB = 0x17;  // taken as a mnemonic start, always code 0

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

}  // namespace polyxy
