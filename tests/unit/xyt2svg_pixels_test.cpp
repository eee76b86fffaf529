// The strokes in a bitmap's pixels: where the fitted picture puts them, what
// a zoom does, and strokes longer than the buffer they are handed over in.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pixels.h"

namespace xyt2svg {
namespace {

struct point {
    double x;
    double y;
    bool operator==(const point&) const = default;
};

// Joins the pieces of each stroke again: a stroke cut at a buffer's end goes
// on from its last point.
class recording_sink final : public pixel_sink {
public:
    void lines(const double* points, std::size_t count, const std::int32_t* lengths,
               std::size_t strokes) override
    {
        ++calls;
        std::size_t at = 0;
        for (std::size_t stroke = 0; stroke < strokes; ++stroke) {
            pieces.emplace_back();
            for (std::int32_t i = 0; i < lengths[stroke]; ++i, ++at) {
                pieces.back().push_back({points[2 * at], points[2 * at + 1]});
            }
        }
        EXPECT_EQ(at, count);
    }
    void dots(const double* points, std::size_t count) override
    {
        for (std::size_t i = 0; i < count; ++i) {
            dotted.push_back({points[2 * i], points[2 * i + 1]});
        }
    }

    int calls = 0;
    std::vector<std::vector<point>> pieces;
    std::vector<point> dotted;
};

// A drawing from (0, 0) to (`width`, `height`).
struct extent {
    extent(double width, double height)
    {
        bounds.vertex(0, 0);
        bounds.vertex(width, height);
    }
    drawing_bounds bounds;
};

TEST(Xyt2svgPixels, TheFittedPictureIsTheSvgPictureOfItsSize)
{
    // 0..1000 square: a margin of 20 units, 1040 units across. In a box of
    // 300 by 200 pixels the picture is 200 pixels square, as -s 200 makes it.
    const extent square(1000, 1000);
    const drawing_bounds& bounds = square.bounds;
    const bitmap_picture picture = fit_bitmap(bounds, 300, 200, 1.5);
    const picture_view svg = fit_view(bounds, 200);
    EXPECT_EQ(picture.pixels, 200);
    EXPECT_EQ(picture.view.pixels_wide, svg.pixels_wide);
    EXPECT_EQ(picture.view.pixels_high, 200);
    EXPECT_DOUBLE_EQ(picture.line_width, 1.5);
    EXPECT_DOUBLE_EQ(picture.dot_width, 3);

    // Plotter y points up: (0, 0) is at the bottom left, inside the margin.
    recording_sink sink;
    pixel_writer writer(picture, {}, sink);
    writer.vertex(0, 0);
    writer.vertex(1000, 1000);
    writer.finish();
    const double margin = 20 * 200.0 / 1040;
    ASSERT_EQ(sink.pieces.size(), 1U);
    EXPECT_DOUBLE_EQ(sink.pieces[0][0].x, margin);
    EXPECT_DOUBLE_EQ(sink.pieces[0][0].y, 200 - margin);
    EXPECT_DOUBLE_EQ(sink.pieces[0][1].x, 200 - margin);
    EXPECT_NEAR(sink.pieces[0][1].y, margin, 1e-9);

    // Every box a picture fits in: neither side longer than the box's.
    const extent wide(3000, 1000);
    for (const auto& [width, height] :
         {std::pair{1L, 1L}, {7L, 1000L}, {1000L, 7L}, {449L, 448L}}) {
        const bitmap_picture fitted = fit_bitmap(wide.bounds, width, height, 1);
        EXPECT_LE(fitted.view.pixels_wide, width);
        EXPECT_LE(fitted.view.pixels_high, height);
        EXPECT_GE(fitted.view.pixels_wide, 1);
    }
}

TEST(Xyt2svgPixels, AZoomMovesThePointsAndKeepsTheWidths)
{
    const extent square(1000, 1000);
    const bitmap_picture picture = fit_bitmap(square.bounds, 200, 200, 1.5);
    recording_sink fitted;
    recording_sink zoomed;
    pixel_writer at_fit(picture, {}, fitted);
    pixel_writer at_zoom(picture, {4, -30, 12}, zoomed);
    for (pixel_writer* writer : {&at_fit, &at_zoom}) {
        writer->vertex(250, 750);
        writer->pen_up();
        writer->vertex(10, 20);
        writer->finish();
    }
    ASSERT_EQ(fitted.dotted.size(), 2U);
    ASSERT_EQ(zoomed.dotted.size(), 2U);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_DOUBLE_EQ(zoomed.dotted[i].x, 4 * fitted.dotted[i].x - 30);
        EXPECT_DOUBLE_EQ(zoomed.dotted[i].y, 4 * fitted.dotted[i].y + 12);
    }
    EXPECT_TRUE(fitted.pieces.empty()) << "a lone vertex is a dot, not a line";
}

TEST(Xyt2svgPixels, StrokesLongerThanTheBufferArriveWhole)
{
    // Lengths around the buffer's 16384 points, so that one stroke ends just
    // after a cut, one just before, one on it.
    for (const int length : {2, 16383, 16384, 16385, 16386, 40000}) {
        const extent drawing(100000, 100000);
        const bitmap_picture picture = fit_bitmap(drawing.bounds, 1000, 1000, 1);
        recording_sink sink;
        pixel_writer writer(picture, {}, sink);
        std::vector<point> expected;
        for (int stroke = 0; stroke < 3; ++stroke) {
            for (int i = 0; i < length; ++i) {
                writer.vertex(i, stroke);
                expected.push_back(
                    {i * picture.scale + picture.offset_x - picture.view.left * picture.scale,
                     -stroke * picture.scale + picture.offset_y -
                         picture.view.top * picture.scale});
            }
            writer.pen_up();
        }
        writer.finish();
        // Joined again, the pieces are the strokes, each point once.
        std::vector<point> joined;
        for (const auto& piece : sink.pieces) {
            ASSERT_GE(piece.size(), 2U) << "a piece of one point, length " << length;
            const bool goes_on = !joined.empty() && joined.back() == piece.front() &&
                                 joined.size() % static_cast<std::size_t>(length) != 0;
            joined.insert(joined.end(), piece.begin() + (goes_on ? 1 : 0), piece.end());
        }
        ASSERT_EQ(joined.size(), expected.size()) << "length " << length;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            ASSERT_NEAR(joined[i].x, expected[i].x, 1e-9) << "point " << i << ", length " << length;
            ASSERT_NEAR(joined[i].y, expected[i].y, 1e-9) << "point " << i << ", length " << length;
        }
        EXPECT_TRUE(sink.dotted.empty());
    }
}

}  // namespace
}  // namespace xyt2svg
