// Reading HPGL: the character source, mnemonic recognition and skipping, and
// numeric parameter lists.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "conversion_state.h"

namespace polyxy {

// The input side of a conversion: a block read from the source and the read
// position in it. Pushing a character back steps the position back by one;
// this is always possible, because a character is only ever pushed back right
// after it was read, and a new block is read only when the next one is asked for.
// A NUL always follows the block's last byte, so that a scan for digits stops
// there without a bounds test of its own, and the block has room behind it for
// a scan that reads a whole word at a time.
inline constexpr std::size_t number_scan_width = 8;

struct input_stream {
    static constexpr std::size_t block_size = std::size_t{128} * 1024;

    byte_source* source;
    const unsigned char* next;
    const unsigned char* end;
    unsigned char block[block_size + number_scan_width];
};

// Instruction codes returned by get_hpgl_command.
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

// Reading modes of get_char.
inline constexpr int raw_mode = 0;
inline constexpr int skipping_mode = 1;

inline constexpr char ETX = 0x03;  // ends labels and instructions
inline constexpr char ETB = 0x17;  // taken as a mnemonic start, always code 0

// Counts one request while no plot instruction has been met, and rejects the
// input as not HPGL on the 161st. Never returns in that case.
void count_request();

// Reads the next block into hpglfile, or ends the run at end of input or on a
// failed read (closing both streams). Returns only with a byte available.
void refill_input();

constexpr bool is_blank(unsigned char c)
{
    constexpr std::uint64_t blanks =
        (1ULL << 0x00) | (1ULL << '\t') | (1ULL << '\n') | (1ULL << '\r') | (1ULL << ' ');
    return c <= ' ' && ((blanks >> c) & 1U) != 0;
}

constexpr bool is_terminator(char c)
{
    return c == ';' || c == '\n' || c == ':' || c == ETX;
}

constexpr bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr bool is_letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Returns the next character of the input. In skipping mode a run of blanks
// (space, tab, line feed, carriage return, NUL) is passed over first; the whole
// run is one request. Never returns at end of input: the run ends inside.
inline char get_char(int mode)
{
    if (seemsHPGL == 0) {
        count_request();
    }
    for (;;) {
        if (hpglfile.next == hpglfile.end) {
            refill_input();
        }
        const unsigned char c = *hpglfile.next++;
        if (mode != skipping_mode || !is_blank(c)) {
            return static_cast<char>(c);
        }
    }
}

// Returns the character just read to the input; the next request reads it again.
inline void push_back_char()
{
    --hpglfile.next;
}

// Finds the next two-letter mnemonic and returns its instruction code.
int get_hpgl_command();

// Code of the first two characters of `mnemonic`, CODE_OTHER if unknown.
int hash(const char* mnemonic);

// Passes over the rest of an instruction, up to and including its terminator.
void get_chars_until_new_inst();

// peek_at_arg_list by reading a character and pushing it back.
bool peek_at_arg_list_by_request();

// True when a numeric parameter follows (a digit or '-'), which stays unread.
// A terminator met instead is consumed; anything else is left for the next
// mnemonic search.
inline bool peek_at_arg_list()
{
    // Once requests are no longer counted, looking at the next byte in place
    // is what reading it and pushing it back comes to; blanks and the end of
    // the block take the long way.
    if (seemsHPGL != 0 && hpglfile.next != hpglfile.end) {
        const char c = static_cast<char>(*hpglfile.next);
        if (is_digit(c) || c == '-') {
            return true;
        }
        if (!is_blank(static_cast<unsigned char>(c))) {
            if (is_terminator(c)) {
                ++hpglfile.next;
            }
            return false;
        }
    }
    return peek_at_arg_list_by_request();
}

// Collects the next parameter token into `buffer` (token_capacity + 1 bytes).
void get_value(char* buffer);

// pick_out_val by get_value, one request per character.
void pick_out_val_by_request(char* buffer, std::int16_t& value);

// The common token, taken in place once requests are no longer counted: an
// optional '-' and up to seven digits, ended by a comma, a terminator or a
// letter within the block. Its value is computed as it is scanned, so it is
// never copied into a token buffer. Returns false, having consumed nothing,
// for anything else, which then takes the long way.
inline bool take_plain_number(std::int16_t& value)
{
    const unsigned char* const start = hpglfile.next;
    const bool negative = *start == '-';
    const unsigned char* const digits = start + (negative ? 1 : 0);
    std::uint64_t word = 0;
    std::memcpy(&word, digits, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
        word = __builtin_bswap64(word);
    }
    // Digits become the byte values 0 to 9; every other byte gets its high
    // bit set. A carry out of a byte only reaches later bytes, so the first
    // flagged byte is exact.
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    const std::uint64_t values = word ^ (ones * '0');
    const std::uint64_t non_digits = (values | (values + ones * 0x76)) & (ones * 0x80);
    if (non_digits == 0) {
        return false;
    }
    const auto length = static_cast<unsigned>(std::countr_zero(non_digits)) / 8;
    const unsigned char* const after = digits + length;
    if ((length == 0 && !negative) || after == hpglfile.end) {
        return false;
    }
    switch (*after) {
    case ',':
    case ';':
    case '\n':
    case ':':
    case ETX:
    case '\0': hpglfile.next = after + 1; break;
    default:
        if (!is_letter(static_cast<char>(*after))) {
            return false;
        }
        hpglfile.next = after;  // the letter starts the next instruction
        break;
    }
    std::uint32_t magnitude = 0;
    if (length != 0) {
        // The digits, moved to the top of the word behind leading zeros, are
        // combined pairwise: 1-digit into 2-digit into 4-digit into 8-digit.
        std::uint64_t v = values << (8 * (8 - length));
        v = v * 10 + (v >> 8);
        v = (((v & 0x000000FF000000FFULL) * 0x000F424000000064ULL) +
             (((v >> 16) & 0x000000FF000000FFULL) * 0x0000271000000001ULL)) >>
            32;
        magnitude = static_cast<std::uint32_t>(v);
    }
    if (negative) {
        magnitude = 0U - magnitude;
    }
    value = static_cast<std::int16_t>(static_cast<std::uint16_t>(magnitude));
    return true;
}

// Reads one token into `buffer` and stores its number, wrapped to 16 bits, in
// `value`; an empty token is reported and gives 0.
inline void pick_out_val(char* buffer, std::int16_t& value)
{
    if (seemsHPGL == 0 || !take_plain_number(value)) {
        pick_out_val_by_request(buffer, value);
    }
}

// Reads a pair: x through xstring, then y through ystring.
inline void set_point(std::int16_t& x, std::int16_t& y)
{
    pick_out_val(xstring, x);
    pick_out_val(ystring, y);
}

}  // namespace polyxy
