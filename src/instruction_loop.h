// One whole conversion: HPGL from `input` becomes a vertex file on `output`.
// The instruction loop is where the reader and the pen meet: each
// instruction's mnemonic is read, and its handler reads its parameters and
// hands them to the pen.
#pragma once

#include "byte_io.h"

namespace polyxy {

// Resets the conversion state and runs the instruction loop until the run
// ends. Returns the exit status, 1 for every end. At end of input both streams
// have been closed; when the input was rejected as not HPGL they are left to
// the caller. Diagnostics go to message_sink; `input_name` appears in them.
int convert(byte_source& input, byte_sink& output, const char* input_name);

// Handlers of the instructions, each entered just after its mnemonic and
// returning once its parameters have been read.
void PA_comm();
void PR_comm();
void PU_comm();
void PD_comm();
void rip_off_label();  // LB: reads the label text (hpgl_input.h)
void set_color();      // SP: records the last pen number given, 0 when none is

}  // namespace polyxy
