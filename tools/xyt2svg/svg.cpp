#include "svg.h"

#include <algorithm>
#include <charconv>

namespace xyt2svg {

namespace {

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
    const long stroke_width = std::max(size / 500, 1L);
    const long box_width = max_x - min_x + 2 * margin;
    const long box_height = max_y - min_y + 2 * margin;
    // Shown at most 800 units wide or high, in proportion.
    const long longest = std::max(box_width, box_height);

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
    append_number(out, std::max(box_width * 800 / longest, 1L));
    out += "\" height=\"";
    append_number(out, std::max(box_height * 800 / longest, 1L));
    out += "\">\n<g fill=\"none\" stroke=\"black\" stroke-width=\"";
    append_number(out, stroke_width);
    out += "\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n";
    for (const stroke& s : picture.strokes) {
        out += "<polyline points=\"";
        for (const point p : s) {
            append_point(out, p);
            out += ' ';
        }
        // A stroke of one vertex is drawn as a dot: its round caps show.
        if (s.size() == 1) {
            append_point(out, s.front());
            out += ' ';
        }
        out.back() = '"';
        out += "/>\n";
    }
    out += "</g>\n</svg>\n";
    return out;
}

}  // namespace xyt2svg
