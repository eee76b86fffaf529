// Reading HPGL: the character source, mnemonic recognition and skipping, and
// numeric parameter lists.
#pragma once

#include <cstddef>
#include <cstdint>

#include "conversion_state.h"

namespace polyxy {

// The input side of a conversion: a block read from the source and the read
// position in it. Pushing a character back steps the position back by one;
// this is always possible, because a character is only ever pushed back right
// after it was read, and a new block is read only when the next one is asked for.
struct input_stream {
    static constexpr std::size_t block_size = std::size_t{128} * 1024;

    byte_source* source;
    const unsigned char* next;
    const unsigned char* end;
    unsigned char block[block_size];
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

// True when a numeric parameter follows (a digit or '-'), which stays unread.
// A terminator met instead is consumed; anything else is left for the next
// mnemonic search.
bool peek_at_arg_list();

// Collects the next parameter token into `buffer` (token_capacity + 1 bytes).
void get_value(char* buffer);

// Reads one token into `buffer` and stores its number, wrapped to 16 bits, in
// `value`; an empty token is reported and gives 0.
void pick_out_val(char* buffer, std::int16_t& value);

// Reads a pair: x through xstring, then y through ystring.
void set_point(std::int16_t& x, std::int16_t& y);

}  // namespace polyxy
