// polyxy: converts an HPGL plotter drawing into a vertex file.
#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "banner.h"
#include "conversion_state.h"
#include "file_names.h"
#include "instruction_loop.h"
#include "output_file.h"
#include "platform.h"

namespace {

void usage([[maybe_unused]] const char* invocation_name)
{
    polyxy::error("Usage: polyxy [plotfile] [xytabfile]");
}

constexpr const char* help_text =
    "Usage: polyxy [plotfile] [xytabfile]\n"
    "       polyxy --help | --version\n"
    "Converts a pen-plotter drawing written in HPGL into a vertex file, one\n"
    "integer \"X Y\" pair a line with CR LF ends and \"1e307 1e307\" after each\n"
    "stroke that a PU ends.\n"
    "A plotfile with no '.' anywhere in it gets .plt appended, an xytabfile with\n"
    "none .xyt. Without xytabfile, the vertex file goes beside the input, whose\n"
    "name is cut at its first '.' and \".xyt\" put in its place: house.v1.plt\n"
    "gives house.xyt.\n"
    "The exit status is 1 after every conversion, a finished one too; a run that\n"
    "went well writes its banner line and an empty line to the error stream and\n"
    "nothing more.\n"
    "The manual page: man polyxy; on Windows, polyxy.html beside polyxy.exe.\n";

constexpr const char* version_text =
    "polyxy " POLYXY_VERSION " (package " POLYXY_PACKAGE ")\n"
    "Copyright (c) 2026 the polyxy developers\n"
    "MIT License: free to use, copy, change and pass on, without warranty.\n";

// The text for a command line of `--help` or `--version` alone, which no
// drawing's name takes from them (./--help converts --help.plt); else null.
const char* asked_text(int argc, char** argv)
{
    if (argc != 2) {
        return nullptr;
    }
    const std::string_view word = argv[1];
    return word == "--help" ? help_text : word == "--version" ? version_text : nullptr;
}

// The vertex file's sink. Written into a new file, the vertex file becomes
// the output at the close, once every write and the close itself have
// succeeded; otherwise the output_file removes it. A close that cannot make
// it the output fails.
class vertex_file_sink final : public polyxy::byte_sink {
public:
    vertex_file_sink(int fd, polyxy::output_file* beside) : file_(fd), beside_(beside) {}

    bool write(const unsigned char* data, std::size_t size) override
    {
        const bool written = file_.write(data, size);
        whole_ = whole_ && written;
        return written;
    }

    int close() override
    {
        closed_ = true;
        const int result = file_.close();
        if (result == 0 && whole_ && beside_ != nullptr && !beside_->put_in_place()) {
            return -1;
        }
        return result;
    }

    // Whether the conversion closed it: it did at the end of its input, and
    // left it open when the input was not HPGL.
    bool closed() const { return closed_; }

    // Closes what the conversion left open, without giving it the name.
    void abandon()
    {
        closed_ = true;
        (void)file_.close();
    }

private:
    polyxy::file_sink file_;
    polyxy::output_file* beside_;
    bool whole_ = true;
    bool closed_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    using namespace polyxy;

    keep_standard_streams_apart();
    if (const char* text = asked_text(argc, argv)) {
        (void)std::fputs(text, stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    error_stream_sink messages;
    message_sink = &messages;
    write_message(banner);

    if (argc != 2 && argc != 3) {
        usage(argc > 0 ? argv[0] : "");
        // The count is the status; kept within 1 to 255 so that no count
        // wraps to 0 and reads as success.
        return std::clamp(argc, 1, 255);
    }

    const std::string input_name = input_name_from_argument(argv[1]);
    const int input_fd = open_input(input_name.c_str());
    if (input_fd < 0) {
        error("Input file " + input_name + " does not exist.");
        usage(argv[0]);
        return 1;
    }
    file_source input(input_fd);

    const bool output_named = argc == 3;
    const std::string output_name =
        output_named ? output_name_from_argument(argv[2]) : output_name_from_input(input_name);
    // Outlives the sink: the new file is closed before it is removed.
    output_file place;
    const output_plan plan = place.begin(output_name, input_fd);
    output_opening opening = output_opening::opened;
    int output_fd = place.descriptor();
    switch (plan) {
    case output_plan::beside: break;
    case output_plan::in_place:
        opening = open_output(output_name.c_str(), input_fd, output_fd);
        break;
    case output_plan::unwritable: opening = output_opening::failed; break;
    case output_plan::is_input: opening = output_opening::is_input; break;
    }
    switch (opening) {
    case output_opening::opened: break;
    case output_opening::is_input:
        error("Output file " + output_name + " is the input file.");
        usage(argv[0]);
        return 1;
    case output_opening::failed:
        error("Error opening output file " + output_name + ".");
        if (!output_named) {
            error("Your disk may be full.");
        }
        usage(argv[0]);
        return 1;
    }
    const bool beside = plan == output_plan::beside;
    vertex_file_sink output(output_fd, beside ? &place : nullptr);

    const int status = convert(input, output, input_name.c_str());
    if (!place.kept().empty()) {
        // The output was cut by a copy that failed: the conversion is there.
        error("The vertex file is kept as " + place.kept() + ".");
    }
    if (!output.closed()) {
        // Not HPGL. A file that had the output's name stays as it was; a new
        // name gets the empty vertex file, as callers may test that it exists.
        output.abandon();
        if (beside && !place.replaces_a_file()) {
            (void)place.put_in_place();
        }
    }
    return status;
}
