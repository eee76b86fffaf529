// The core that reading out of the input block stands on: the read position
// and the end of what the block holds. The runs over class masks
// (class_runs.h) and the questions answered in one look (block_looks.h) each
// work on it alone; the block source (hpgl_sources.h) owns it, and reads the
// next block where its end is met. Internal to the reader.
#pragma once

namespace polyxy {

struct block_cursor {
    const unsigned char* at;   // the next byte to read
    const unsigned char* end;  // one past the last byte the block holds
};

}  // namespace polyxy
