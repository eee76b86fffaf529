#include "svg.h"

#include <algorithm>
#include <charconv>

namespace xyt2svg {

namespace {

constexpr long picture_pixels = 800;
constexpr double line_pixels = 1.5;
constexpr double dot_pixels = 3;

void append_number(std::string& out, long value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// Plotter y grows upwards and SVG y downwards: every y is written negated.
void append_point(std::string& out, point p)
{
    append_number(out, p.x);
    out += ',';
    append_number(out, -static_cast<long>(p.y));
}

// A width in drawing units, to three significant digits: 0.0225, 8.19, 123.
void append_width(std::string& out, double width)
{
    char digits[32];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, width, std::chars_format::general, 3).ptr;
    out.append(digits, end);
}

}  // namespace

std::string svg_document(const drawing& picture)
{
    long min_x = 0;
    long max_x = 0;
    long min_y = 0;
    long max_y = 0;
    bool first = true;
    for (const stroke& s : picture.strokes) {
        for (const point p : s) {
            min_x = first ? p.x : std::min<long>(min_x, p.x);
            max_x = first ? p.x : std::max<long>(max_x, p.x);
            min_y = first ? p.y : std::min<long>(min_y, p.y);
            max_y = first ? p.y : std::max<long>(max_y, p.y);
            first = false;
        }
    }
    const long size = std::max({max_x - min_x, max_y - min_y, 1L});
    const long margin = std::max(size / 50, 1L);
    const long box_width = max_x - min_x + 2 * margin;
    const long box_height = max_y - min_y + 2 * margin;
    const long longest = std::max(box_width, box_height);
    // Widths follow the view, not the drawing's units, so that a line is as
    // thin on a 10-unit drawing as on a 60000-unit one; on a tiny drawing
    // that takes fractions of a unit.
    const double unit = static_cast<double>(longest) / picture_pixels;

    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"";
    append_number(out, min_x - margin);
    out += ' ';
    append_number(out, -max_y - margin);
    out += ' ';
    append_number(out, box_width);
    out += ' ';
    append_number(out, box_height);
    out += "\" width=\"";
    append_number(out, std::max(box_width * picture_pixels / longest, 1L));
    out += "\" height=\"";
    append_number(out, std::max(box_height * picture_pixels / longest, 1L));
    out += "\">\n<g fill=\"none\" stroke=\"black\" stroke-width=\"";
    append_width(out, line_pixels * unit);
    out += "\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n";
    for (const stroke& s : picture.strokes) {
        out += "<polyline points=\"";
        append_point(out, s.front());
        for (std::size_t i = 1; i < s.size(); ++i) {
            out += ' ';
            append_point(out, s[i]);
        }
        if (s.size() == 1) {
            // A line of no length shows only its round caps: a lone vertex
            // is a dot, drawn a little wider than the lines to be seen.
            out += ' ';
            append_point(out, s.front());
            out += "\" stroke-width=\"";
            append_width(out, dot_pixels * unit);
        }
        out += "\"/>\n";
    }
    out += "</g>\n</svg>\n";
    return out;
}

}  // namespace xyt2svg
