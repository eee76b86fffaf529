/*
 * Spells out expected vertex file text; lines() formats its points through vertex(), so both give
 * the same bytes.
 */
#include "vertex_lines.h"

namespace polyxy::testing {

std::string vertex(int x, int y)
{
    return std::to_string(x) + ' ' + std::to_string(y) + std::string(vertex_line_end);
}

std::string lines(std::initializer_list<vertex_file_line> lines)
{
    std::string text;
    for (const vertex_file_line& line : lines) {
        // A break's x and y go unused; {10, 20} gives "10 20" and CR LF.
        text += line.is_break ? std::string(break_text) + std::string(vertex_line_end)
                              : vertex(line.x, line.y);
    }
    return text;
}

}  // namespace polyxy::testing
