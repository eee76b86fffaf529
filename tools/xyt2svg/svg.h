// Drawing strokes as an SVG document, written as they are read.
#pragma once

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
