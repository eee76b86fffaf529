// The vertex file's lines as the tests write what they expect: the one place
// that knows the line end and the break line, apart from the writer itself,
// so that a change to the format is a change here and in the writer, never
// a search through the tables (where the input's own line ends stand too).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace polyxy::testing {

inline constexpr std::string_view vertex_line_end = "\r\n";
// The break line's text, before its line end.
inline constexpr std::string_view break_text = "1e307 1e307";

// One line of a vertex file: a vertex, or BREAK, the end of a stroke.
struct vertex_file_line {
    constexpr vertex_file_line(int x_, int y_) : x(x_), y(y_) {}
    static constexpr vertex_file_line break_line()
    {
        vertex_file_line line(0, 0);
        line.is_break = true;
        return line;
    }

    int x;
    int y;
    bool is_break = false;
};

inline constexpr vertex_file_line BREAK = vertex_file_line::break_line();

// The vertex line of (x, y).
std::string vertex(int x, int y);

// The bytes of `lines`, one after another: lines({{0, 0}, {10, 20}, BREAK}).
std::string lines(std::initializer_list<vertex_file_line> lines);

}  // namespace polyxy::testing
