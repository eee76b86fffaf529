// The line that every run of polyxy begins its error stream with, and the
// empty line after it: the program's own and the web page's. The build
// gives POLYXY_VERSION to both.
#pragma once

#include <string_view>

namespace polyxy {

inline constexpr std::string_view banner =
    "<polyxy " POLYXY_VERSION ": HPGL plotter drawing to vertex file>\n\n";

}  // namespace polyxy
