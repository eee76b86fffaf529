/*
 * Holds the globals that one conversion runs on and passes gathered output to the sink.
 * reset_conversion_state must attach the streams first; close_output then flushes through
 * hand_over_output and turns any remembered write failure into its result.
 */
#include "conversion_state.h"

#include <cstring>
#include <string>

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
    // With no sink set, messages are dropped.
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

void hand_over_output(std::size_t count)
{
    // After a failure the bytes are discarded, yet the length still shrinks, so the block keeps
    // having room.
    if (count != 0 && !xytabfile.write_failed) {
        xytabfile.write_failed = !xytabfile.sink->write(xytabfile.block, count);
    }
    // `count` must not exceed the length, or this unsigned subtraction wraps.
    xytabfile.length -= count;
    // The ranges can overlap: 100 of 250 bytes handed over moves 150 down by 100.
    std::memmove(xytabfile.block, xytabfile.block + count, xytabfile.length);
}

int close_output()
{
    hand_over_output(xytabfile.length);
    const int closed = xytabfile.sink->close();
    return (closed != 0 || xytabfile.write_failed) ? 1 : 0;
}

void reset_conversion_state(byte_source& input, byte_sink& output, const char* input_name)
{
    in_file_name = input_name;
    hpglfile.source = &input;
    // An empty range, next equal to end, makes the first request read a block.
    hpglfile.next = hpglfile.block();
    hpglfile.end = hpglfile.block();
    hpglfile.exhausted = false;
    hpglfile.read_failed = false;
    xytabfile.sink = &output;
    xytabfile.length = 0;
    xytabfile.write_failed = false;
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
