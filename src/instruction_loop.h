// One whole conversion: HPGL from `input` becomes a vertex file on `output`.
// The instruction loop is where the reader and the pen meet: each
// instruction's mnemonic is read, and its handler has its parameters read
// and handed to the pen.
#pragma once

#include "byte_io.h"

namespace polyxy {

// Resets the conversion state and runs the instruction loop until the run
// ends. Returns the exit status, 1 for every end. At end of input both streams
// have been closed; when the input was rejected as not HPGL they are left to
// the caller. Diagnostics go to message_sink; `input_name` appears in them.
int convert(byte_source& input, byte_sink& output, const char* input_name);

}  // namespace polyxy
