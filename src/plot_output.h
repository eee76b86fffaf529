// Turning pen motion into the vertex file, and the instructions that are read
// but leave no trace in it (labels, pen selection).
#pragma once

#include <cstddef>
#include <cstdint>

#include "build_options.h"
#include "conversion_state.h"

namespace polyxy {

// The output side of a conversion: lines are gathered in a block, handed to
// the sink block_size bytes at a time and the rest at the close. Whole
// blocks, a multiple of the page size, are what file systems take fastest;
// lines may run past block_size into the spill room. A failed write is
// remembered, not retried; the close reports it.
struct output_stream {
    static constexpr std::size_t block_size = stream_block_size;
    static constexpr std::size_t spill_room = 256;

    alignas(4096) unsigned char block[block_size + spill_room];
    byte_sink* sink;
    std::size_t length;
    bool write_failed;
};

// Makes the tables the vertex writer uses; once per process is enough, and
// every conversion does it before it starts.
void prepare_vertex_writer();

// Writes out what is gathered, then closes the sink. Returns 0 only when every
// write of the run and the close itself succeeded.
int close_output();

// Handlers of the pen instructions. Each is entered just after its mnemonic
// and returns once its parameter list has ended.
void PA_comm();
void PR_comm();
void PU_comm();
void PD_comm();

// What run_pen_instructions returns when it has read no mnemonic.
inline constexpr int no_instruction_read = -1;

// Once requests are no longer counted: runs the pen instructions that follow,
// as the instruction loop would, with their common parameter lists taken in
// place. Returns the code of the first other mnemonic it has read, for the
// loop to handle, or no_instruction_read where the loop is to read on.
int run_pen_instructions();

// Handler of LB: consumes the label text, up to ETX.
void rip_off_label();

// Handler of SP: records the last pen number given, 0 when none is.
void set_color();

}  // namespace polyxy
