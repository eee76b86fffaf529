// xyt2svg: draws the strokes of a vertex file as an SVG picture.
//
//     xyt2svg vertexfile [svgfile]
//
// Without svgfile, the picture is written beside the vertex file, its name
// cut at the last '.' and ".svg" put in its place. Nothing is written unless
// the whole vertex file reads well: a bad line is reported with its number.
#include <cstdio>
#include <string>
#include <string_view>

#include "svg.h"
#include "vertex_file.h"

namespace {

bool read_file(const std::string& name, std::string& text)
{
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    char block[65536];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) != 0) {
        text.append(block, got);
    }
    const bool failed = std::ferror(file) != 0;
    return std::fclose(file) == 0 && !failed;
}

bool write_file(const std::string& name, const std::string& text)
{
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) == 0 && written) {
        return true;
    }
    (void)std::remove(name.c_str());  // a partial picture is a broken one
    return false;
}

std::string picture_name(std::string_view vertex_name)
{
    // A '.' that begins the file name (".xyt") or sits in a folder is kept.
    const std::size_t folder_end = vertex_name.find_last_of("/\\");
    const std::size_t file_start = folder_end == std::string_view::npos ? 0 : folder_end + 1;
    const std::size_t dot = vertex_name.rfind('.');
    const bool has_extension = dot != std::string_view::npos && dot > file_start;
    return std::string(has_extension ? vertex_name.substr(0, dot) : vertex_name) + ".svg";
}

constexpr const char* usage_line = "Usage: xyt2svg vertexfile [svgfile]\n";

constexpr const char* help_text =
    "Draws the strokes of a vertex file (\"x y\" lines, \"1e307 1e307\" breaks)\n"
    "as an SVG picture. Without svgfile, vertexfile's name is cut at its last\n"
    "'.' and \".svg\" put in its place: house.v1.xyt gives house.v1.svg.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n";

int fail(const std::string& message)
{
    (void)std::fprintf(stderr, "xyt2svg: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string_view(argv[1]) == "--help") {
        (void)std::fputs(usage_line, stdout);
        (void)std::fputs(help_text, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        (void)std::fputs("xyt2svg " XYT2SVG_VERSION "\n", stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (argc != 2 && argc != 3) {
        (void)std::fputs(usage_line, stderr);
        return 2;
    }
    const std::string vertex_name = argv[1];
    const std::string svg_name = argc == 3 ? argv[2] : picture_name(vertex_name);

    std::string text;
    if (!read_file(vertex_name, text)) {
        return fail("cannot read " + vertex_name);
    }
    const xyt2svg::drawing picture = xyt2svg::read_vertex_file(text);
    if (!picture.error.empty()) {
        return fail(vertex_name + ":" + std::to_string(picture.error_line) + ": " + picture.error);
    }
    if (!write_file(svg_name, xyt2svg::svg_document(picture))) {
        return fail("cannot write " + svg_name);
    }
    return 0;
}
