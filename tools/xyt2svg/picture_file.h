// Drawing a vertex file into its picture, in memory of a fixed size.
#pragma once

#include "options.h"

namespace xyt2svg {

// Draws the vertex file that `request` names into its picture, telling the
// error stream what went wrong. The vertex file is read twice, first for the
// drawing's bounds; one that cannot be read again (the standard input, a
// pipe) is copied aside while it is read. A picture file is written through
// polyxy's output_file: into a new file that becomes the picture only when
// whole, so that a failed run leaves the previous picture as it was; a
// picture the user may not write is refused. A device or the standard output
// is written in place. Returns the exit status: 0 when the picture was
// written, else 1.
int draw_picture(const command_line& request);

}  // namespace xyt2svg
