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
        (void)std::fputs(xyt2svg::help_text().c_str(), stdout);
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
