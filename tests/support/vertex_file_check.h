// Checks that text is a well-formed vertex file.
#pragma once

#include <string>
#include <string_view>

namespace polyxy::testing {

// Empty when `text` is a run of vertex lines ("x y", each a 16-bit signed
// integer without leading zeros or '+') and break lines, every one ended by
// the line end of vertex_lines.h; otherwise says where it went wrong.
std::string vertex_file_problem(std::string_view text);

}  // namespace polyxy::testing
