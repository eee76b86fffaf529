// The page's entry points: polyxy's conversion and xyt2svg's picture, run on
// bytes that the page's worker hands over in pieces and takes back in pieces.
// The worker reads the browser's file and gathers what the sinks give; the
// conversion and the picture are the programs' own code.
#include <cstddef>
#include <string>
#include <string_view>

#include "banner.h"
#include "conversion_state.h"
#include "file_names.h"
#include "instruction_loop.h"
#include "options.h"
#include "svg.h"
#include "vertex_file.h"

extern "C" {
// In web/bridge.js.
long polyxy_web_read(int source, unsigned char* buffer, std::size_t capacity);
int polyxy_web_write(int sink, const unsigned char* data, std::size_t size);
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

class worker_source final : public polyxy::byte_source {
public:
    explicit worker_source(int source) : source_(source) {}
    long read(unsigned char* buffer, std::size_t capacity) override
    {
        return polyxy_web_read(source_, buffer, capacity);
    }
    int close() override { return 0; }

private:
    int source_;
};

class worker_sink final : public polyxy::byte_sink {
public:
    explicit worker_sink(int sink) : sink_(sink) {}
    bool write(const unsigned char* data, std::size_t size) override
    {
        return polyxy_web_write(sink_, data, size) != 0;
    }
    int close() override { return 0; }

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

std::string returned_name;  // the last name handed back, valid until the next

// What the last drawing held, and where its vertex file failed to read.
double vertex_count = 0;
double stroke_count = 0;
double bad_line = 0;

}  // namespace

// The page's worker calls these, which the build exports by name.
extern "C" {

// Converts the drawing named `input_name` into the vertex file, with the
// banner and messages polyxy writes on its error stream. Returns polyxy's
// exit status.
int polyxy_web_convert(const char* input_name)
{
    worker_sink message_stream(messages);
    polyxy::message_sink = &message_stream;
    polyxy::write_message(polyxy::banner);
    worker_source input(drawing);
    worker_sink output(vertex_file);
    const int status = polyxy::convert(input, output, input_name);
    polyxy::message_sink = nullptr;
    return status;
}

// Draws the vertex file as xyt2svg draws it by default, reading it twice.
// Returns 0 when the picture was drawn, 1 when the vertex file did not read
// (polyxy_web_bad_line() tells where) or the picture could not be taken.
int polyxy_web_draw()
{
    vertex_count = stroke_count = bad_line = 0;
    counted_bounds counted;
    xyt2svg::vertex_reader first(counted);
    if (!read_all(vertex_file_bounds, first, [] {})) {
        bad_line = static_cast<double>(first.error_line());
        return 1;
    }
    vertex_count = static_cast<double>(counted.bounds.vertices);
    stroke_count = static_cast<double>(counted.strokes);

    // The picture is handed over whenever this much of it is waiting.
    constexpr std::size_t waiting_limit = 65536;
    std::string waiting;
    worker_sink out(picture);
    bool written = true;
    const auto hand_over = [&] {
        written = write_text(out, waiting) && written;
        waiting.clear();
    };
    xyt2svg::svg_writer writer(counted.bounds, xyt2svg::picture_style{}, waiting);
    xyt2svg::vertex_reader second(writer);
    if (!read_all(vertex_file_lines, second, [&] {
            if (waiting.size() >= waiting_limit) {
                hand_over();
            }
        })) {
        bad_line = static_cast<double>(second.error_line());
        return 1;
    }
    writer.finish();
    hand_over();
    return written ? 0 : 1;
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

// The vertex file's name as polyxy gives it from the drawing's name alone.
const char* polyxy_web_vertex_file_name(const char* drawing_name)
{
    returned_name = polyxy::output_name_from_input(drawing_name);
    return returned_name.c_str();
}

// The picture's name as xyt2svg gives it beside the vertex file.
const char* polyxy_web_picture_name(const char* vertex_file_name)
{
    returned_name = xyt2svg::picture_name(vertex_file_name);
    return returned_name.c_str();
}

}  // extern "C"
