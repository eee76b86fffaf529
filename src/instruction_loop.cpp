#include "instruction_loop.h"

#include "conversion_state.h"
#include "hpgl_grammar.h"
#include "hpgl_sources.h"
#include "mnemonic_codes.h"
#include "plot_output.h"

namespace polyxy {

namespace {

// Reads a pen instruction's pairs into the pen, with one loop for each way
// of moving and drawing, so that neither is tested pair by pair. Returns
// whether the list had a pair.
template <class Source>
[[gnu::always_inline]] inline bool trace_pairs(Source& in, pen_lane& lane, pair_mode mode)
{
    if (mode.relative) {
        if (mode.draws) {
            pen_sink<true, true> sink(lane);
            return read_pair_list(in, sink);
        }
        pen_sink<true, false> sink(lane);
        return read_pair_list(in, sink);
    }
    if (mode.draws) {
        pen_sink<false, true> sink(lane);
        return read_pair_list(in, sink);
    }
    pen_sink<false, false> sink(lane);
    return read_pair_list(in, sink);
}

// SP: each parameter is one value, and a terminator after a value does not
// end the list.
template <class Source> [[gnu::always_inline]] inline void set_color(Source& in, pen_lane& lane)
{
    select_pen(lane, 0);
    while (peek_at_arg_list(in)) {
        std::int16_t number = 0;
        pick_out_val(in, number);
        select_pen(lane, number);
    }
}

// Runs the handler of the instruction whose mnemonic has just been read,
// which returns once its parameters have ended. The pen goes through the
// handlers in registers, as the instruction loop holds it.
template <class Source>
[[gnu::always_inline]] inline void run_instruction(Source& in, pen_lane& lane, int code)
{
    if (is_plot_instruction(code)) {
        ++seemsHPGL;
    }
    switch (code) {
    case CODE_PA: trace_pairs(in, lane, start_PA(lane)); break;
    case CODE_PR: trace_pairs(in, lane, start_PR(lane)); break;
    case CODE_PU: trace_pairs(in, lane, start_PU(lane)); break;
    case CODE_PD: finish_PD(lane, trace_pairs(in, lane, start_PD(lane))); break;
    case CODE_LB: rip_off_label(in); break;
    case CODE_SP: set_color(in, lane); break;
    default: get_chars_until_new_inst(in); break;
    }
}

}  // namespace

int convert(byte_source& input, byte_sink& output, const char* input_name)
{
    reset_conversion_state(input, output, input_name);
    try {
        pen_lane lane{};
        lane.load();
        // Nothing here ends the loop: the source ends the run. Until the
        // first plot instruction, which counts itself before its
        // parameters, every instruction reads through the source the
        // reader is in; after it, out of the block for good.
        while (counting_requests()) {
            through_source(lane,
                           [&lane](auto& in) { run_instruction(in, lane, get_hpgl_command(in)); });
        }
        block_source<pen_lane> in(lane);
        for (;;) {
            run_instruction(in, lane, get_hpgl_command(in));
        }
    } catch (const run_end& end) {
        return end.status;
    }
}

}  // namespace polyxy
