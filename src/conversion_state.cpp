#include "conversion_state.h"

#include <string>

#include "hpgl_input.h"
#include "plot_output.h"

namespace polyxy {

const char* in_file_name = "";
input_stream hpglfile;
output_stream xytabfile;
pen_record pen;
char xstring[token_capacity + 1];
char ystring[token_capacity + 1];
std::int16_t xval;
std::int16_t yval;
std::uint64_t seemsHPGL;
std::uint64_t seemsCNT;
int merrno;
byte_sink* message_sink;

void write_message(std::string_view text)
{
    if (message_sink != nullptr) {
        message_sink->write(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    }
}

void error(std::string_view message)
{
    std::string line(message);
    line += '\n';
    write_message(line);
}

void reset_conversion_state(byte_source& input, byte_sink& output, const char* input_name)
{
    in_file_name = input_name;
    hpglfile.source = &input;
    hpglfile.next = hpglfile.block;
    hpglfile.end = hpglfile.block;
    hpglfile.block[0] = '\0';
    xytabfile.sink = &output;
    xytabfile.length = 0;
    xytabfile.write_failed = false;
    prepare_vertex_writer();
    pen = pen_record{0, 0, PEN_UP, 0, 0};
    xstring[0] = '\0';
    ystring[0] = '\0';
    xval = 0;
    yval = 0;
    seemsHPGL = 0;
    seemsCNT = 0;
    merrno = 0;
}

}  // namespace polyxy
