#include "svg.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "printf_numbers.h"

namespace xyt2svg {

namespace {

// Whole coordinates up to this magnitude keep the view's sums and products
// within 64 bits.
constexpr double whole_limit = 1099511627776.0;  // 2^40
// Below this magnitude a double holds every whole number exactly.
constexpr double exact_limit = 9007199254740992.0;  // 2^53

void append_whole(std::string& out, std::int64_t value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

// A whole number as its digits, anything else in the fewest digits that read
// back as the same value.
void append_number(std::string& out, double value)
{
    if (std::abs(value) < exact_limit && value == std::floor(value)) {
        append_whole(out, static_cast<std::int64_t>(value));  // a "-0" is written 0
        return;
    }
#if defined(__cpp_lib_to_chars)
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
#else
    out += printf_shortest(value);
#endif
}

// Plotter y grows upwards and SVG y downwards: every y is written negated.
void append_point(std::string& out, double x, double y)
{
    append_number(out, x);
    out += ',';
    append_number(out, -y);
}

// A width in drawing units, to three significant digits: 0.0225, 8.19, 123.
void append_width(std::string& out, double width)
{
#if defined(__cpp_lib_to_chars)
    char digits[32];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, width, std::chars_format::general, 3).ptr;
    out.append(digits, end);
#else
    out += printf_general3(width);
#endif
}

// A drawing in whole units gets a view in whole units, its margin a 50th of
// the drawing's size cut to a whole unit, at least one.
picture_view whole_view(const drawing_bounds& b, long pixels)
{
    const auto min_x = static_cast<std::int64_t>(b.min_x);
    const auto max_x = static_cast<std::int64_t>(b.max_x);
    const auto min_y = static_cast<std::int64_t>(b.min_y);
    const auto max_y = static_cast<std::int64_t>(b.max_y);
    const std::int64_t size = std::max<std::int64_t>({max_x - min_x, max_y - min_y, 1});
    const std::int64_t margin = std::max<std::int64_t>(size / 50, 1);
    const std::int64_t box_width = max_x - min_x + 2 * margin;
    const std::int64_t box_height = max_y - min_y + 2 * margin;
    const std::int64_t longest = std::max(box_width, box_height);
    return {static_cast<double>(min_x - margin),
            static_cast<double>(-max_y - margin),
            static_cast<double>(box_width),
            static_cast<double>(box_height),
            std::max<std::int64_t>(box_width * pixels / longest, 1),
            std::max<std::int64_t>(box_height * pixels / longest, 1)};
}

// Any other drawing: the margin is a 50th of its size, and a drawing of one
// point is taken as 1 unit wide.
picture_view real_view(const drawing_bounds& b, long pixels)
{
    const double extent = std::max(b.max_x - b.min_x, b.max_y - b.min_y);
    const double margin = (extent > 0 ? extent : 1) / 50;
    const double box_width = b.max_x - b.min_x + 2 * margin;
    const double box_height = b.max_y - b.min_y + 2 * margin;
    const double longest = std::max(box_width, box_height);
    const auto side = [&](double box) {
        return std::max<std::int64_t>(
            static_cast<std::int64_t>(std::floor(box * static_cast<double>(pixels) / longest)), 1);
    };
    return {b.min_x - margin, -b.max_y - margin, box_width,
            box_height,       side(box_width),   side(box_height)};
}

}  // namespace

picture_view fit_view(const drawing_bounds& bounds, long pixels)
{
    return bounds.whole ? whole_view(bounds, pixels) : real_view(bounds, pixels);
}

double unit_width(const picture_view& view, long pixels, double line_width)
{
    return line_width * (std::max(view.width, view.height) / static_cast<double>(pixels));
}

std::string blank_picture_note(const std::string& vertex_name)
{
    return vertex_name + ": no vertex to draw; the picture is blank";
}

void drawing_bounds::vertex(double x, double y)
{
    min_x = vertices == 0 ? x : std::min(min_x, x);
    max_x = vertices == 0 ? x : std::max(max_x, x);
    min_y = vertices == 0 ? y : std::min(min_y, y);
    max_y = vertices == 0 ? y : std::max(max_y, y);
    whole = whole && std::abs(x) <= whole_limit && std::abs(y) <= whole_limit &&
            x == std::floor(x) && y == std::floor(y);
    ++vertices;
}

svg_writer::svg_writer(const drawing_bounds& bounds, const picture_style& style, std::string& out)
    : out_(out)
{
    const picture_view box = fit_view(bounds, style.pixels);
    // Widths follow the view, not the drawing's units, so that a line is as
    // thin on a 10-unit drawing as on a 60000-unit one; on a tiny drawing
    // that takes fractions of a unit.
    const double width = unit_width(box, style.pixels, style.line_width);
    dot_width_ = 2 * width;

    out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"";
    append_number(out_, box.left);
    out_ += ' ';
    append_number(out_, box.top);
    out_ += ' ';
    append_number(out_, box.width);
    out_ += ' ';
    append_number(out_, box.height);
    out_ += "\" width=\"";
    append_whole(out_, box.pixels_wide);
    out_ += "\" height=\"";
    append_whole(out_, box.pixels_high);
    out_ += "\">\n<g fill=\"none\" stroke=\"";
    out_ += style.colour;
    out_ += "\" stroke-width=\"";
    append_width(out_, width);
    out_ += "\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n";
}

void svg_writer::vertex(double x, double y)
{
    out_ += stroke_vertices_ == 0 ? "<polyline points=\"" : " ";
    append_point(out_, x, y);
    if (stroke_vertices_ == 0) {
        first_x_ = x;
        first_y_ = y;
    }
    ++stroke_vertices_;
}

void svg_writer::pen_up()
{
    if (stroke_vertices_ == 0) {
        return;
    }
    if (stroke_vertices_ == 1) {
        // A line of no length shows only its round caps: a lone vertex is a
        // dot, drawn a little wider than the lines to be seen.
        out_ += ' ';
        append_point(out_, first_x_, first_y_);
        out_ += "\" stroke-width=\"";
        append_width(out_, dot_width_);
    }
    out_ += "\"/>\n";
    stroke_vertices_ = 0;
}

void svg_writer::finish()
{
    pen_up();
    out_ += "</g>\n</svg>\n";
}

}  // namespace xyt2svg
