#include "picture_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "file_system.h"
#include "output_file.h"
#include "progress.h"
#include "svg.h"
#include "vertex_file.h"

namespace xyt2svg {

namespace {

constexpr std::size_t block_size = 65536;
// The picture is handed to its file whenever this much of it is waiting.
constexpr std::size_t waiting_limit = 65536;

struct file_closer {
    void operator()(std::FILE* file) const { (void)std::fclose(file); }
};
// A file this run opened, closed unchecked when the run fails; on success it
// is released and its close checked.
using open_file = std::unique_ptr<std::FILE, file_closer>;

void say(const std::string& message)
{
    clear_progress();
    (void)std::fprintf(stderr, "xyt2svg: %s\n", message.c_str());
}

int fail(const std::string& message)
{
    say(message);
    return 1;
}

// The system's reason for a failure about a file, as the end of a message.
std::string because(int reason)
{
    return reason == 0 ? std::string() : std::string(": ") + std::strerror(reason);
}

bool write_all(std::FILE* file, std::string_view bytes)
{
    return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

enum class reading { done, unreadable, bad_line, unwritable };

// Reads all of `in` through `reader`, giving each block read to `after` as
// well, which returns false when it cannot take it.
template <class After> reading read_through(std::FILE* in, vertex_reader& reader, After after)
{
    std::vector<char> block(block_size);
    std::size_t got = 0;
    while ((got = std::fread(block.data(), 1, block.size(), in)) != 0) {
        advance_progress(got);
        const std::string_view bytes(block.data(), got);
        if (!reader.read(bytes)) {
            return reading::bad_line;
        }
        if (!after(bytes)) {
            return reading::unwritable;
        }
    }
    if (std::ferror(in) != 0) {
        return reading::unreadable;
    }
    return reader.finish() ? reading::done : reading::bad_line;
}

// The message for a reading of the vertex file that did not get to its end;
// `reason` is the errno of a failed read or write.
std::string reading_failure(reading result, const std::string& vertex_name,
                            const vertex_reader& reader, const std::string& unwritable, int reason)
{
    switch (result) {
    case reading::bad_line:
        return vertex_name + ":" + std::to_string(reader.error_line()) + ": " +
               vertex_reader::error;
    case reading::unwritable: return unwritable + because(reason);
    default: return "cannot read " + vertex_name + because(reason);
    }
}

}  // namespace

int draw_picture(const command_line& request)
{
    const std::string& vertex_name = request.vertex_name;
    const std::string& svg_name = request.svg_name;
    const bool from_standard_input = vertex_name == "-";
    const bool to_standard_output = svg_name == "-";
    use_binary_standard_streams();

    open_file input(from_standard_input ? nullptr : std::fopen(vertex_name.c_str(), "rb"));
    std::FILE* const in = from_standard_input ? stdin : input.get();
    if (in == nullptr) {
        return fail("cannot read " + vertex_name + because(errno));
    }
    // Checked on the open input, so that no link can make it its own picture.
    if (to_standard_output ? same_regular_file(in, stdout) : names_regular_file(svg_name, in)) {
        return fail("output file " + svg_name + " is the input file");
    }

    // Made before anything is read: a picture that cannot be replaced is said
    // so at once, and is the same for a vertex file read twice and for one
    // copied aside, whose copy goes beside it. It outlives the file open on
    // it, as Windows removes no open file.
    polyxy::output_file picture;
    open_file output;
    bool in_place = to_standard_output;
    if (!to_standard_output) {
        switch (picture.begin(svg_name, descriptor(in))) {
        case polyxy::output_plan::beside:
            output.reset(stream_on(picture.descriptor()));
            if (output == nullptr) {
                return fail("cannot write " + svg_name + because(errno));
            }
            break;
        case polyxy::output_plan::in_place: in_place = true; break;
        case polyxy::output_plan::unwritable:
            return fail("cannot replace " + svg_name + because(errno));
        case polyxy::output_plan::is_input:
            return fail("output file " + svg_name + " is the input file");
        }
    }

    // The copy goes where the picture goes, whose folder must take a file of
    // that size anyway.
    const bool read_twice = !from_standard_input && is_regular(in);
    const std::string copy_folder = in_place ? polyxy::temporary_folder() : picture.folder();
    open_file copy(read_twice
                       ? nullptr
                       : create_scratch_file(copy_folder, in_place ? "xyt2svg" : picture.stem()));
    const std::string copy_failure =
        in_place ? "cannot write a copy of " + vertex_name + " in " + copy_folder
                 : "cannot write " + svg_name;
    if (!read_twice && copy == nullptr) {
        return fail(copy_failure + because(errno));
    }

    // The vertex file is read twice, or read and its copy read.
    begin_progress(in, vertex_name, 2);
    drawing_bounds bounds;
    vertex_reader first_reader(bounds);
    const reading first = read_through(in, first_reader, [&](std::string_view bytes) {
        return copy == nullptr || write_all(copy.get(), bytes);
    });
    if (first != reading::done) {
        return fail(reading_failure(first, vertex_name, first_reader, copy_failure, errno));
    }
    if (bounds.vertices == 0) {
        say(blank_picture_note(vertex_name));
    }
    std::FILE* const again = read_twice ? in : copy.get();
    if ((copy != nullptr && std::fflush(copy.get()) != 0) || std::fseek(again, 0, SEEK_SET) != 0) {
        return fail((read_twice ? "cannot read " + vertex_name : copy_failure) + because(errno));
    }

    if (in_place && !to_standard_output) {
        output.reset(std::fopen(svg_name.c_str(), "wb"));
        if (output == nullptr) {
            return fail("cannot write " + svg_name + because(errno));
        }
    }
    std::FILE* const out = to_standard_output ? stdout : output.get();
    std::string waiting;
    waiting.reserve(2 * waiting_limit);
    const auto hand_over = [&] {
        const bool written = write_all(out, waiting);
        waiting.clear();
        return written;
    };

    svg_writer writer(bounds, request.style, waiting);
    vertex_reader second_reader(writer);
    reading second = read_through(again, second_reader, [&](std::string_view) {
        return waiting.size() < waiting_limit || hand_over();
    });
    int reason = errno;
    if (second == reading::done) {
        writer.finish();
        if (!hand_over()) {
            second = reading::unwritable;
            reason = errno;
        }
    }
    const bool closed = std::fclose(to_standard_output ? stdout : output.release()) == 0;
    if (second == reading::done && !closed) {
        second = reading::unwritable;
        reason = errno;
    }
    if (second == reading::done && !in_place && !picture.put_in_place()) {
        second = reading::unwritable;
        reason = errno;
    }
    if (second != reading::done) {
        say(reading_failure(second, vertex_name, second_reader, "cannot write " + svg_name,
                            reason));
        if (!picture.kept().empty()) {
            say("the picture is kept as " + picture.kept());
        }
        return 1;
    }
    clear_progress();
    return 0;
}

}  // namespace xyt2svg
