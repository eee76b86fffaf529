// How far the reading of a long vertex file has got, for a user who waits
// at a terminal.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace xyt2svg {

// A line "xyt2svg: NAME: 42%" on the error stream, rewritten in place as the
// vertex file is read, once the run has taken a second (or the seconds of
// the environment's XYT2SVG_PROGRESS_DELAY). Shown only when the error
// stream is a terminal and the vertex file a regular one, whose size tells
// how far the reading is; elsewhere nothing is ever written. One line a run.

// Begins the count for the vertex file open as `in`, which is read
// `readings` times (or copied and the copy read) in all.
void begin_progress(std::FILE* in, const std::string& name, int readings);

// Another `bytes` of the vertex file have been read.
void advance_progress(std::size_t bytes);

// Removes the line, if it is shown, so that a message or the shell's prompt
// starts on an empty line: before every message, and at the end of the run.
void clear_progress();

}  // namespace xyt2svg
