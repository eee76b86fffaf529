// xyt2svg: draws the strokes of a vertex file as an SVG picture.
//
//     xyt2svg vertexfile [svgfile] [-s size] [-w width] [-c colour]
//
// Without svgfile, the picture is written beside the vertex file, its name
// cut at the last '.' and ".svg" put in its place. Nothing is written unless
// the whole vertex file reads well: a bad line is reported with its number.
#include <cstdio>

#include "options.h"
#include "picture_file.h"
#include "platform.h"

namespace {

constexpr const char* usage_line =
    "Usage: xyt2svg vertexfile [svgfile] [-s size] [-w width] [-c colour]\n";

constexpr const char* help_text =
    "Draws the strokes of a vertex file (two numbers a line, separated by blanks\n"
    "or a comma; \"1e307 1e307\" breaks; a line that begins with # is a comment,\n"
    "and a first line with no number, such as x,y, a heading) as an SVG picture.\n"
    "Without svgfile, vertexfile's name is cut at its last '.' and \".svg\" put\n"
    "in its place: house.v1.xyt gives house.v1.svg.\n"
    "A - reads the standard input, or writes the standard output.\n"
    "\n"
    "  -s, --size PIXELS    the picture's longest side, 1 to 100000 (800)\n"
    "  -w, --width PIXELS   the lines' width, above 0 and up to 1000 (1.5)\n"
    "  -c, --colour COLOUR  the lines' colour: an SVG colour name, #rgb or\n"
    "                       #rrggbb (black)\n"
    "  -h, --help           show this text and exit\n"
    "  -V, --version        show the version and the package revision, and exit\n"
    "A value may also be joined to its option: -s1600, --size=1600.\n";

}  // namespace

int main(int argc, char** argv)
{
    // With the error stream closed, the picture's file would get its number
    // and the messages.
    polyxy::keep_standard_streams_apart();
    const xyt2svg::command_line request = xyt2svg::read_command_line(argc, argv);
    switch (request.what) {
    case xyt2svg::command_line::request::help:
        (void)std::fputs(usage_line, stdout);
        (void)std::fputs(help_text, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case xyt2svg::command_line::request::version:
        (void)std::fputs("xyt2svg " XYT2SVG_VERSION " (package " XYT2SVG_PACKAGE ")\n", stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case xyt2svg::command_line::request::draw: return xyt2svg::draw_picture(request);
    case xyt2svg::command_line::request::wrong: break;
    }
    if (!request.complaint.empty()) {
        (void)std::fprintf(stderr, "xyt2svg: %s\n", request.complaint.c_str());
    }
    (void)std::fputs(usage_line, stderr);
    return 2;
}
