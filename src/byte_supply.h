// The bytes that every reading of the input stands on: the block read from
// the source, the read position in it, the requests counted towards the
// not-HPGL verdict, and the end of the run at the end of the input. Both
// sources (hpgl_sources.h) read through here. Internal to the reader.
#pragma once

#include "conversion_state.h"
#include "hpgl_rules.h"

namespace polyxy {

// Reading modes of get_char.
inline constexpr int raw_mode = 0;
inline constexpr int skipping_mode = 1;

// Skipping mode passes over blanks; raw mode returns every byte.
[[gnu::always_inline]] constexpr bool passed_over(int mode, unsigned char c)
{
    return mode == skipping_mode && is_blank(c);
}

// True until the first plot instruction: until then every byte is a request
// that counts towards the not-HPGL verdict.
[[gnu::always_inline]] inline bool counting_requests()
{
    return seemsHPGL == 0;
}

// Returns the next character of the input. In skipping mode a run of blanks
// (space, tab, line feed, carriage return, NUL) is passed over first; the whole
// run is one request. Never returns at end of input: the run ends inside.
char get_char(int mode);

// Reads the next block into the input, or ends the run at end of input.
void refill_input();

// A byte read by get_char goes back; the next request reads it again.
void push_back_char();

// Whether the byte after the last one read is of `kind`, reading a block
// first where none is left; false at end of input, which only the next
// request meets. Counts no request.
bool next_byte_is(block_class kind);

}  // namespace polyxy
