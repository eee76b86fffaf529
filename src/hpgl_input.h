// Reading HPGL, one rule at a time: mnemonic recognition and skipping,
// numeric parameter lists, label text, over the character source get_char
// (byte_supply.h). Each runs the grammar (hpgl_grammar.h) through the source
// the reader is in (hpgl_sources.h); the instruction loop runs the grammar
// itself, and parameter pairs reach the pen through read_pair_list() there.
#pragma once

#include <cstdint>

#include "byte_supply.h"
#include "conversion_state.h"
#include "mnemonic_codes.h"

namespace polyxy {

// Code of the first two characters of `mnemonic`, CODE_OTHER if unknown.
int hash(const char* mnemonic);

// Finds the next two-letter mnemonic and returns its instruction code.
int get_hpgl_command();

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

// Consumes label text, up to ETX; a label with no ETX among its first 256
// characters is passed over to the next terminator instead.
void rip_off_label();

}  // namespace polyxy
