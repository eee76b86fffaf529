#include "support.h"

#include "instruction_loop.h"

namespace polyxy::testing {

run_result convert_between(memory_source& source, memory_sink& output)
{
    memory_sink messages;
    message_sink = &messages;
    run_result result;
    result.status = convert(source, output, "drawing.plt");
    message_sink = nullptr;
    result.output = output.text();
    result.messages = messages.text();
    result.input_closed = source.closed();
    result.output_closed = output.closed();
    return result;
}

run_result convert_text(std::string_view input, std::size_t chunk)
{
    memory_source source(input, chunk);
    memory_sink output;
    return convert_between(source, output);
}

started_conversion::started_conversion(std::string_view input) : source(input)
{
    reset_conversion_state(source, output, "drawing.plt");
    message_sink = &messages;
}

started_conversion::~started_conversion()
{
    message_sink = nullptr;
}

}  // namespace polyxy::testing
