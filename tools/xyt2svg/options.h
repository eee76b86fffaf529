// The command line of xyt2svg: the file names and the picture's style.
#pragma once

#include <string>
#include <string_view>

#include "svg.h"

namespace xyt2svg {

struct command_line {
    enum class request { draw, help, version, wrong };
    request what = request::wrong;
    // For a wrong command line, what was wrong, as a sentence to print before
    // the usage line; empty for a wrong number of file names.
    std::string complaint;
    std::string vertex_name;  // "-" is the standard input
    std::string svg_name;     // "-" is the standard output; derived when not given
    picture_style style;
};

// Reads the words after the program's name, through getopt_long. Options
// may stand before, between and after the file names; "--" ends them, and
// "-" is a file name. A value is the next word, or joined: "-s1600",
// "--size=1600". A word holds one option, by its whole name: "-hV" and
// "--siz" are unknown options.
command_line read_command_line(int argc, char* const* argv);

// The picture's name beside a vertex file: the name cut at the last '.' of
// its file name and ".svg" put in its place, or ".svg" appended where there
// is no '.' after the file name's first character. The standard input's
// picture goes to the standard output.
std::string picture_name(std::string_view vertex_name);

// What --help prints after the usage line. The limits and the defaults in
// it are those the options are read with, picture_style{}'s.
std::string help_text();

}  // namespace xyt2svg
