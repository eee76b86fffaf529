#include "pixels.h"

#include <algorithm>

namespace xyt2svg {

namespace {

// Points handed over at a time: a few hundred kilobytes.
constexpr std::size_t buffer_points = 16384;

}  // namespace

bitmap_picture fit_bitmap(const drawing_bounds& bounds, long width, long height, double line_width)
{
    width = std::max(width, 1L);
    height = std::max(height, 1L);
    // The longest side that fits, from the view's shape; the sides are cut to
    // whole pixels, so the first guess may be a pixel too long.
    const picture_view shape = fit_view(bounds, 1000);
    long pixels =
        shape.width >= shape.height
            ? std::min(width,
                       static_cast<long>(static_cast<double>(height) * shape.width / shape.height))
            : std::min(height,
                       static_cast<long>(static_cast<double>(width) * shape.height / shape.width));
    pixels = std::max(pixels, 1L);
    picture_view view = fit_view(bounds, pixels);
    while (pixels > 1 && (view.pixels_wide > width || view.pixels_high > height)) {
        view = fit_view(bounds, --pixels);
    }
    bitmap_picture picture;
    picture.pixels = pixels;
    picture.view = view;
    // As a browser fits an SVG view box into the picture's size: the smaller
    // of the two scales, the picture centred along the other side.
    picture.scale = std::min(static_cast<double>(view.pixels_wide) / view.width,
                             static_cast<double>(view.pixels_high) / view.height);
    picture.offset_x = (static_cast<double>(view.pixels_wide) - view.width * picture.scale) / 2;
    picture.offset_y = (static_cast<double>(view.pixels_high) - view.height * picture.scale) / 2;
    picture.line_width = unit_width(view, pixels, line_width) * picture.scale;
    picture.dot_width = 2 * picture.line_width;
    return picture;
}

pixel_writer::pixel_writer(const bitmap_picture& picture, const bitmap_view& view, pixel_sink& sink)
    : sink_(sink), scale_(picture.scale * view.zoom),
      origin_x_((picture.offset_x - picture.view.left * picture.scale) * view.zoom + view.shift_x),
      origin_y_((picture.offset_y - picture.view.top * picture.scale) * view.zoom + view.shift_y)
{
    points_.reserve(2 * buffer_points);
    dots_.reserve(2 * buffer_points);
}

// The view's y is the drawing's negated, as in the SVG picture.
void pixel_writer::put(double x, double y)
{
    points_.push_back(x * scale_ + origin_x_);
    points_.push_back(-y * scale_ + origin_y_);
}

void pixel_writer::vertex(double x, double y)
{
    ++stroke_vertices_;
    if (stroke_vertices_ == 1) {
        first_x_ = x;
        first_y_ = y;
        return;
    }
    if (stroke_vertices_ == 2) {
        lengths_.push_back(1);
        put(first_x_, first_y_);
    }
    put(x, y);
    ++lengths_.back();
    if (points_.size() >= 2 * buffer_points) {
        const double last_x = points_[points_.size() - 2];
        const double last_y = points_[points_.size() - 1];
        hand_over_lines();
        lengths_.push_back(1);
        points_.push_back(last_x);
        points_.push_back(last_y);
    }
}

void pixel_writer::pen_up()
{
    if (stroke_vertices_ == 1) {
        dots_.push_back(first_x_ * scale_ + origin_x_);
        dots_.push_back(-first_y_ * scale_ + origin_y_);
        if (dots_.size() >= 2 * buffer_points) {
            hand_over_dots();
        }
    } else if (stroke_vertices_ > 1 && lengths_.back() == 1) {
        // A stroke cut at the buffer's end just before its end point.
        lengths_.pop_back();
        points_.resize(points_.size() - 2);
    }
    stroke_vertices_ = 0;
}

void pixel_writer::finish()
{
    pen_up();
    hand_over_lines();
    hand_over_dots();
}

void pixel_writer::hand_over_lines()
{
    if (!lengths_.empty()) {
        sink_.lines(points_.data(), points_.size() / 2, lengths_.data(), lengths_.size());
    }
    points_.clear();
    lengths_.clear();
}

void pixel_writer::hand_over_dots()
{
    if (!dots_.empty()) {
        sink_.dots(dots_.data(), dots_.size() / 2);
    }
    dots_.clear();
}

}  // namespace xyt2svg
