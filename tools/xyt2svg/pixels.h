// Drawing strokes as points in a bitmap's pixels, for a caller that draws
// them with a canvas of its own: the same view, margin and widths as the SVG
// picture, so that a bitmap of the picture's size looks as the picture does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "svg.h"
#include "vertex_file.h"

namespace xyt2svg {

// The largest picture of a drawing that fits in a bitmap, as xyt2svg's
// --size would make it, and its lines' widths in pixels.
struct bitmap_picture {
    long pixels = 1;  // its longest side
    picture_view view{};
    double scale = 1;     // pixels a drawing unit
    double offset_x = 0;  // where the view's left edge lands
    double offset_y = 0;  // where the view's top edge lands
    double line_width = 1;
    double dot_width = 2;
};

// Fits the drawing in `width` by `height` pixels, with lines `line_width`
// pixels wide, which picture_style's default is at a device pixel a pixel.
bitmap_picture fit_bitmap(const drawing_bounds& bounds, long width, long height, double line_width);

// Where the fitted picture lands in the bitmap: scaled by `zoom` about the
// bitmap's top left corner, then moved by `shift_x` and `shift_y` pixels. The
// lines keep their width in pixels at every zoom.
struct bitmap_view {
    double zoom = 1;
    double shift_x = 0;
    double shift_y = 0;
};

// Takes the strokes in pixels, a buffer at a time.
class pixel_sink {
public:
    pixel_sink() = default;
    pixel_sink(const pixel_sink&) = delete;
    pixel_sink& operator=(const pixel_sink&) = delete;
    virtual ~pixel_sink() = default;

    // Polylines of the line width, round-capped and round-joined: `lengths[i]`
    // points each, taken in turn from the `count` points at `points`, as x, y
    // pairs. A stroke cut at the buffer's end goes on in the next call from
    // its last point.
    virtual void lines(const double* points, std::size_t count, const std::int32_t* lengths,
                       std::size_t strokes) = 0;
    // Filled circles of the dot width, centred on each of `count` points.
    virtual void dots(const double* points, std::size_t count) = 0;
};

// Hands each stroke to the sink in pixels: a stroke of one vertex as a dot,
// any other as a polyline, as svg_writer draws them.
class pixel_writer final : public stroke_sink {
public:
    pixel_writer(const bitmap_picture& picture, const bitmap_view& view, pixel_sink& sink);

    void vertex(double x, double y) override;
    void pen_up() override;
    // Ends the last stroke and hands over what is waiting.
    void finish();

private:
    void put(double x, double y);
    void hand_over_lines();
    void hand_over_dots();

    pixel_sink& sink_;
    double scale_;
    double origin_x_;
    double origin_y_;
    std::vector<double> points_;
    std::vector<std::int32_t> lengths_;
    std::vector<double> dots_;
    long long stroke_vertices_ = 0;
    double first_x_ = 0;
    double first_y_ = 0;
};

}  // namespace xyt2svg
