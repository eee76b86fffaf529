// Reading a vertex file into strokes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace xyt2svg {

struct point {
    std::int16_t x;
    std::int16_t y;
};

using stroke = std::vector<point>;

struct drawing {
    std::vector<stroke> strokes;  // none of them empty
    std::string error;            // empty when the whole file was read
    long error_line = 0;          // the 1-based line the error is on
};

// Reads vertex lines ("x y", 16-bit integers) and break lines ("1e307 1e307"),
// each ended by CR LF or LF. A break line ends a stroke; so does the end of
// the text. Stops at the first line that is neither.
drawing read_vertex_file(std::string_view text);

}  // namespace xyt2svg
