// Drawing strokes as an SVG document, written as they are read.
#pragma once

#include <cstdint>
#include <string>

#include "vertex_file.h"

namespace xyt2svg {

struct picture_style {
    long pixels = 800;             // the picture's longest side
    double line_width = 1.5;       // in pixels of the picture; a lone vertex's dot is twice that
    std::string colour = "black";  // an SVG colour name or #rgb or #rrggbb, checked already
};

// Gathers the extent of a drawing's vertices: the first of the two readings.
class drawing_bounds final : public stroke_sink {
public:
    void vertex(double x, double y) override;
    void pen_up() override {}

    long long vertices = 0;
    double min_x = 0;
    double max_x = 0;
    double min_y = 0;
    double max_y = 0;
    // Every coordinate a whole number of at most 2^40 in magnitude, as in
    // every vertex file polyxy writes: the view is then in whole units too.
    bool whole = true;
};

// The part of the drawing that the picture shows, in drawing units with y
// negated as SVG has it, and the picture's size in pixels: the drawing with a
// small margin around it, `pixels` on its longest side.
struct picture_view {
    double left;
    double top;
    double width;
    double height;
    std::int64_t pixels_wide;
    std::int64_t pixels_high;
};

picture_view fit_view(const drawing_bounds& bounds, long pixels);

// A line's width in drawing units, for lines `line_width` pixels wide on a
// picture of `pixels` on its longest side.
double unit_width(const picture_view& view, long pixels, double line_width);

// What xyt2svg says of a vertex file that holds no vertex.
std::string blank_picture_note(const std::string& vertex_name);

// Writes the SVG document for a drawing whose bounds are known: one polyline
// a stroke, the y axis pointing up as on a plotter, the view box fitted around
// the drawing with a small margin, and lines as wide in pixels at every
// drawing size. What it writes is appended to `out`, for the caller to take.
class svg_writer final : public stroke_sink {
public:
    // Appends the head of the document.
    svg_writer(const drawing_bounds& bounds, const picture_style& style, std::string& out);

    void vertex(double x, double y) override;
    void pen_up() override;
    // Ends the last stroke and the document.
    void finish();

private:
    std::string& out_;
    double dot_width_ = 0;
    long long stroke_vertices_ = 0;
    double first_x_ = 0;
    double first_y_ = 0;
};

}  // namespace xyt2svg
