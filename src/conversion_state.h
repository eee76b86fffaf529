// The state of one conversion. It exists once per process: the reader, the
// pen and the instruction loop all work on it directly, each on its own part.
// reset_conversion_state() gives a fresh conversion, so that in-process
// drivers (tests, the fuzz target, the benchmark) can run many inputs one
// after another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "build_options.h"
#include "byte_io.h"

namespace polyxy {

// The input side: a block read from the source and the read position in it.
// Only the reader touches it. The block is page-aligned; behind it there is
// room for a look at 64 bytes from any byte read, and for reading a word at
// a time.
struct input_stream {
    static constexpr std::size_t block_size = stream_block_size;
    static constexpr std::size_t scan_room = 64;

    alignas(4096) unsigned char buffer[block_size + scan_room];
    byte_source* source;
    const unsigned char* next;
    const unsigned char* end;
    bool exhausted;    // the source has said end of input, or failed
    bool read_failed;  // ... and it failed

    unsigned char* block() { return buffer; }
};

// The output side: lines are gathered in a block and handed to the sink
// block_size bytes at a time, the rest at the close. Lines may run past
// block_size into the spill room. A failed write is remembered, not retried;
// the close reports it. Only the pen writes lines into it.
struct output_stream {
    static constexpr std::size_t block_size = stream_block_size;
    static constexpr std::size_t spill_room = 256;

    alignas(4096) unsigned char block[block_size + spill_room];
    byte_sink* sink;
    std::size_t length;
    bool write_failed;
};

enum pen_state : std::uint8_t {
    PEN_UP = 0,         // moves are not written
    PEN_DRAWING = 1,    // every move writes the vertex it reaches
    PEN_JUST_DOWN = 2,  // lowered by PD, starting vertex written, not moved yet
};

struct pen_record {
    std::int16_t x;
    std::int16_t y;
    pen_state state;
    std::uint8_t relative;  // 1: PU and PD parameters are offsets (set by PR)
    std::int16_t color;     // last pen selected by SP; never affects output
};

// A token holds at most this many characters, plus a terminator.
inline constexpr int token_capacity = 64;

extern const char* in_file_name;  // named in the not-HPGL message
extern input_stream hpglfile;
extern output_stream xytabfile;
extern pen_record pen;
extern char xstring[token_capacity + 1];
extern char ystring[token_capacity + 1];
extern std::int16_t xval;
extern std::int16_t yval;
extern std::uint64_t seemsHPGL;  // plot instructions met; only zero or not matters
extern std::uint64_t seemsCNT;   // character requests while seemsHPGL is zero
extern int merrno;               // result of the last close at end of input

// Where diagnostics go; the program points it at the standard error stream.
extern byte_sink* message_sink;

// Thrown when the run is over (end of input, not-HPGL input); carries the exit
// status. Only the instruction loop catches it.
struct run_end {
    int status;
};

// Writes `text` to the message sink as it is.
void write_message(std::string_view text);

// Writes `message` and a newline to the message sink; the caller goes on.
void error(std::string_view message);

// Hands the first `count` bytes gathered in the output block to the sink and
// moves the rest to the front.
void hand_over_output(std::size_t count);

// Writes out what is gathered, then closes the sink. Returns 0 only when every
// write of the run and the close itself succeeded.
int close_output();

// Attaches the streams and name of a new conversion and clears everything else:
// counters, stream positions, pen and token buffers.
void reset_conversion_state(byte_source& input, byte_sink& output, const char* input_name);

}  // namespace polyxy
