// polyxy: converts an HPGL plotter drawing into a vertex file.
#include <algorithm>
#include <string>

#include "conversion_state.h"
#include "file_names.h"
#include "instruction_loop.h"
#include "platform.h"

namespace {

void usage([[maybe_unused]] const char* invocation_name)
{
    polyxy::error("Usage: polyxy [plotfile] [xytabfile]");
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace polyxy;

    keep_standard_streams_apart();
    error_stream_sink messages;
    // Set before the first message is written. The sink is a local of main, so it outlives
    // convert(), whose diagnostics go through this pointer too.
    message_sink = &messages;
    write_message("<polyxy " POLYXY_VERSION ": HPGL plotter drawing to vertex file>\n\n");

    // argc counts the program name: one or two file names pass, none gives status 1, three give 4,
    // and an argc of 256 gives 255.
    if (argc != 2 && argc != 3) {
        // argc may be 0, and argv[0] is then null.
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
    int output_fd = -1;
    // The input is opened first because its descriptor is needed here, where naming one file for
    // both ends the program before any conversion.
    switch (open_output(output_name.c_str(), input_fd, output_fd)) {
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
    file_sink output(output_fd);

    // Both streams must live until this returns: the conversion state reads and writes through
    // them.
    return convert(input, output, input_name.c_str());
}
