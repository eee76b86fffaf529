// The page's entry points: polyxy's conversion and xyt2svg's picture, run on
// bytes that the page's worker hands over in pieces and takes back in pieces.
// The worker reads the browser's file and gathers what the sinks give; the
// conversion, the picture and the bitmap's strokes are the programs' own code.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "banner.h"
#include "conversion_state.h"
#include "file_names.h"
#include "instruction_loop.h"
#include "options.h"
#include "pixels.h"
#include "svg.h"
#include "vertex_file.h"

extern "C" {
// In web/bridge.js.
long polyxy_web_read(int source, unsigned char* buffer, std::size_t capacity);
int polyxy_web_write(int sink, const unsigned char* data, std::size_t size);
void polyxy_web_bitmap(long width, long height, double line_width, double dot_width,
                       const char* colour);
void polyxy_web_lines(const double* points, std::size_t count, const std::int32_t* lengths,
                      std::size_t strokes);
void polyxy_web_dots(const double* points, std::size_t count);
}

namespace {

// The worker's sources and sinks, by number.
enum : int {
    drawing = 0,             // the browser's file, for polyxy
    vertex_file_bounds = 1,  // the vertex file, for the picture's first reading
    vertex_file_lines = 2,   // the vertex file again, for the second
};
enum : int {
    vertex_file = 0,  // what polyxy writes
    messages = 1,     // what polyxy writes to its error stream
    picture = 2,      // what xyt2svg writes
};

// What a conversion came to, for the page to tell.
enum : int {
    converted = 0,    // a vertex file with something in it
    nothing = 1,      // an empty vertex file: not HPGL, an empty drawing
    read_failed = 2,  // the browser could not read the drawing to its end
};

class worker_source final : public polyxy::byte_source {
public:
    explicit worker_source(int source) : source_(source) {}
    long read(unsigned char* buffer, std::size_t capacity) override
    {
        const long got = polyxy_web_read(source_, buffer, capacity);
        failed = failed || got < 0;
        return got;
    }
    int close() override { return 0; }

    bool failed = false;

private:
    int source_;
};

class worker_sink final : public polyxy::byte_sink {
public:
    explicit worker_sink(int sink) : sink_(sink) {}
    bool write(const unsigned char* data, std::size_t size) override
    {
        written += size;
        return polyxy_web_write(sink_, data, size) != 0;
    }
    int close() override { return 0; }

    std::size_t written = 0;

private:
    int sink_;
};

bool write_text(worker_sink& sink, std::string_view text)
{
    return sink.write(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// The bounds, and the strokes that hold a vertex.
class counted_bounds final : public xyt2svg::stroke_sink {
public:
    void vertex(double x, double y) override
    {
        bounds.vertex(x, y);
        strokes += in_stroke ? 0 : 1;
        in_stroke = true;
    }
    void pen_up() override { in_stroke = false; }

    xyt2svg::drawing_bounds bounds;
    long long strokes = 0;

private:
    bool in_stroke = false;
};

// The second reading feeds the SVG picture, when one is made, and the bitmap.
class both_sinks final : public xyt2svg::stroke_sink {
public:
    both_sinks(xyt2svg::svg_writer* svg, xyt2svg::pixel_writer& pixels) : svg_(svg), pixels_(pixels)
    {
    }
    void vertex(double x, double y) override
    {
        if (svg_ != nullptr) {
            svg_->vertex(x, y);
        }
        pixels_.vertex(x, y);
    }
    void pen_up() override
    {
        if (svg_ != nullptr) {
            svg_->pen_up();
        }
        pixels_.pen_up();
    }

private:
    xyt2svg::svg_writer* svg_;
    xyt2svg::pixel_writer& pixels_;
};

class canvas_sink final : public xyt2svg::pixel_sink {
public:
    void lines(const double* points, std::size_t count, const std::int32_t* lengths,
               std::size_t strokes) override
    {
        polyxy_web_lines(points, count, lengths, strokes);
    }
    void dots(const double* points, std::size_t count) override { polyxy_web_dots(points, count); }
};

// Reads all of a source through `reader`, in pieces as xyt2svg reads its
// file, handing each piece to `after` as well. False when a line was bad or
// the source failed.
template <class After> bool read_all(int source, xyt2svg::vertex_reader& reader, After after)
{
    unsigned char piece[65536];
    worker_source in(source);
    long got = 0;
    while ((got = in.read(piece, sizeof piece)) > 0) {
        if (!reader.read({reinterpret_cast<const char*>(piece), static_cast<std::size_t>(got)})) {
            return false;
        }
        after();
    }
    return got == 0 && reader.finish();
}

std::string returned_text;  // the last text handed back, valid until the next

// The bounds of each drawing drawn, by the page's number for it, so that a
// drawing drawn again at another zoom is read once.
std::unordered_map<int, std::unique_ptr<counted_bounds>> drawn_bounds;

// What the last drawing held, and where its vertex file failed to read.
double vertex_count = 0;
double stroke_count = 0;
double bad_line = 0;
double picture_scale = 1;

}  // namespace

// The page's worker calls these, which the build exports by name.
extern "C" {

// polyxy's banner, which the page shows once.
const char* polyxy_web_banner()
{
    returned_text = std::string(polyxy::banner.substr(0, polyxy::banner.find('\n')));
    return returned_text.c_str();
}

// Converts the drawing named `input_name` into the vertex file, with the
// messages polyxy writes on its error stream after its banner.
int polyxy_web_convert(const char* input_name)
{
    worker_sink message_stream(messages);
    polyxy::message_sink = &message_stream;
    worker_source input(drawing);
    worker_sink output(vertex_file);
    (void)polyxy::convert(input, output, input_name);
    polyxy::message_sink = nullptr;
    if (input.failed) {
        return read_failed;
    }
    return output.written == 0 ? nothing : converted;
}

// Draws drawing `id`'s vertex file as the largest picture that fits in
// `width` by `height` pixels, moved by the zoom and the shift, into the
// worker's bitmap, its lines as wide as xyt2svg's at `pixel_ratio` device
// pixels a pixel; and, when `with_picture`, as xyt2svg draws it by default
// into the picture sink.
// Reads the vertex file twice, or once for a drawing whose bounds are known.
// Returns 0 when it was drawn, 1 when the vertex file did not read
// (polyxy_web_bad_line() tells where) or the picture could not be taken.
int polyxy_web_draw(int id, long width, long height, double pixel_ratio, double zoom,
                    double shift_x, double shift_y, int with_picture)
{
    vertex_count = stroke_count = bad_line = 0;
    auto known = drawn_bounds.find(id);
    if (with_picture != 0 || known == drawn_bounds.end()) {
        auto counted = std::make_unique<counted_bounds>();
        xyt2svg::vertex_reader first(*counted);
        if (!read_all(vertex_file_bounds, first, [] {})) {
            bad_line = static_cast<double>(first.error_line());
            return 1;
        }
        known = drawn_bounds.insert_or_assign(id, std::move(counted)).first;
    }
    const counted_bounds& counted = *known->second;
    vertex_count = static_cast<double>(counted.bounds.vertices);
    stroke_count = static_cast<double>(counted.strokes);

    const xyt2svg::picture_style style;
    const xyt2svg::bitmap_picture fitted =
        xyt2svg::fit_bitmap(counted.bounds, width, height, style.line_width * pixel_ratio);
    picture_scale = fitted.scale;
    polyxy_web_bitmap(static_cast<long>(fitted.view.pixels_wide),
                      static_cast<long>(fitted.view.pixels_high), fitted.line_width,
                      fitted.dot_width, style.colour.c_str());
    canvas_sink canvas;
    xyt2svg::pixel_writer pixels(fitted, {zoom, shift_x, shift_y}, canvas);

    // The picture is handed over whenever this much of it is waiting.
    constexpr std::size_t waiting_limit = 65536;
    std::string waiting;
    worker_sink out(picture);
    bool written = true;
    const auto hand_over = [&] {
        written = write_text(out, waiting) && written;
        waiting.clear();
    };
    std::optional<xyt2svg::svg_writer> writer;
    if (with_picture != 0) {
        writer.emplace(counted.bounds, style, waiting);
    }
    both_sinks sinks(writer ? &*writer : nullptr, pixels);
    xyt2svg::vertex_reader second(sinks);
    if (!read_all(vertex_file_lines, second, [&] {
            if (waiting.size() >= waiting_limit) {
                hand_over();
            }
        })) {
        bad_line = static_cast<double>(second.error_line());
        return 1;
    }
    pixels.finish();
    if (writer) {
        writer->finish();
        hand_over();
    }
    return written ? 0 : 1;
}

// Drops what is kept of drawing `id`.
void polyxy_web_forget(int id)
{
    drawn_bounds.erase(id);
}

double polyxy_web_vertices()
{
    return vertex_count;
}
double polyxy_web_strokes()
{
    return stroke_count;
}
double polyxy_web_bad_line()
{
    return bad_line;
}
// The last bitmap's pixels a drawing unit, before its zoom.
double polyxy_web_scale()
{
    return picture_scale;
}

// The vertex file's name as polyxy gives it from the drawing's name alone.
const char* polyxy_web_vertex_file_name(const char* drawing_name)
{
    returned_text = polyxy::output_name_from_input(drawing_name);
    return returned_text.c_str();
}

// The picture's name as xyt2svg gives it beside the vertex file.
const char* polyxy_web_picture_name(const char* vertex_file_name)
{
    returned_text = xyt2svg::picture_name(vertex_file_name);
    return returned_text.c_str();
}

// What xyt2svg says of a vertex file with no vertex.
const char* polyxy_web_blank_note(const char* vertex_file_name)
{
    returned_text = xyt2svg::blank_picture_note(vertex_file_name);
    return returned_text.c_str();
}

}  // extern "C"
