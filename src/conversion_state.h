// The state of one conversion. It exists once per process: the character
// source, the parameter reader and the pen handlers all work on it directly.
// reset_conversion_state() gives a fresh conversion, so that in-process drivers
// (tests, the fuzz target, the benchmark) can run many inputs one after another.
#pragma once

#include <cstdint>
#include <string_view>

#include "byte_io.h"

namespace polyxy {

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

struct input_stream;   // hpgl_input.h
struct output_stream;  // plot_output.h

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

// Attaches the streams and name of a new conversion and clears everything else:
// counters, pushback, pen, token buffers and output buffer.
void reset_conversion_state(byte_source& input, byte_sink& output, const char* input_name);

}  // namespace polyxy
