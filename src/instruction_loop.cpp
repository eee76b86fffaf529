#include "instruction_loop.h"

#include "conversion_state.h"
#include "hpgl_in_place.h"
#include "hpgl_input.h"
#include "plot_output.h"

namespace polyxy {

namespace {

// Reads a pen instruction's pairs into the pen, with one loop for each way
// of moving and drawing, so that neither is tested pair by pair. Returns
// whether the list had a pair.
[[gnu::always_inline]] inline bool trace_pairs(input_cursor& in, pen_lane& lane, pair_mode mode)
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

// The handlers of the pen instructions, each entered just after its mnemonic
// and returning once its parameter list has ended. The read position and the
// pen go through them in registers, as the instruction loop holds them.

[[gnu::always_inline]] inline void PA_comm(input_cursor& in, pen_lane& lane)
{
    trace_pairs(in, lane, start_PA(lane));
}

[[gnu::always_inline]] inline void PR_comm(input_cursor& in, pen_lane& lane)
{
    trace_pairs(in, lane, start_PR(lane));
}

[[gnu::always_inline]] inline void PU_comm(input_cursor& in, pen_lane& lane)
{
    trace_pairs(in, lane, start_PU(lane));
}

[[gnu::always_inline]] inline void PD_comm(input_cursor& in, pen_lane& lane)
{
    finish_PD(lane, trace_pairs(in, lane, start_PD(lane)));
}

// SP: each parameter is one value, and a terminator after a value does not
// end the list.
void set_color()
{
    select_pen(0);
    while (peek_at_arg_list()) {
        pick_out_val(xstring, xval);
        select_pen(xval);
    }
}

}  // namespace

int convert(byte_source& input, byte_sink& output, const char* input_name)
{
    reset_conversion_state(input, output, input_name);
    try {
        input_cursor in{};
        pen_lane lane{};
        in.load();
        lane.load();
        // Nothing here ends the loop: the character source ends the run.
        for (;;) {
            int code = take_instruction_code(in);
            if (code < 0) {
                in.store();
                lane.store();
                code = get_hpgl_command();
                in.load();
                lane.load();
            }
            switch (code) {
            case CODE_PA: PA_comm(in, lane); break;
            case CODE_PR: PR_comm(in, lane); break;
            case CODE_PU: PU_comm(in, lane); break;
            case CODE_PD: PD_comm(in, lane); break;
            default:
                // The other handlers work on the conversion state itself.
                in.store();
                lane.store();
                if (code == CODE_LB) {
                    rip_off_label();
                } else if (code == CODE_SP) {
                    set_color();
                } else {
                    get_chars_until_new_inst();
                }
                in.load();
                lane.load();
                break;
            }
        }
    } catch (const run_end& end) {
        return end.status;
    }
}

}  // namespace polyxy
