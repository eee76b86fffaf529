#include "instruction_loop.h"

#include "conversion_state.h"
#include "hpgl_in_place.h"
#include "hpgl_input.h"
#include "plot_output.h"

namespace polyxy {

namespace {

// Reads a pen instruction's pairs into the pen, one loop for each way of
// moving and drawing, so that neither is tested pair by pair. Returns whether
// the list had a pair.
bool trace_pairs(pair_mode mode)
{
    if (mode.relative) {
        return mode.draws ? read_pair_list<pen_sink<true, true>>()
                          : read_pair_list<pen_sink<true, false>>();
    }
    return mode.draws ? read_pair_list<pen_sink<false, true>>()
                      : read_pair_list<pen_sink<false, false>>();
}

}  // namespace

void PA_comm()
{
    trace_pairs(start_PA());
}

void PR_comm()
{
    trace_pairs(start_PR());
}

void PU_comm()
{
    trace_pairs(start_PU());
}

void PD_comm()
{
    finish_PD(trace_pairs(start_PD()));
}

// Each parameter is one value; a terminator after a value does not end the list.
void set_color()
{
    select_pen(0);
    while (peek_at_arg_list()) {
        pick_out_val(xstring, xval);
        select_pen(xval);
    }
}

int convert(byte_source& input, byte_sink& output, const char* input_name)
{
    reset_conversion_state(input, output, input_name);
    try {
        // Nothing here ends the loop: the character source ends the run.
        for (;;) {
            switch (get_hpgl_command()) {
            case CODE_PA: PA_comm(); break;
            case CODE_PR: PR_comm(); break;
            case CODE_PU: PU_comm(); break;
            case CODE_PD: PD_comm(); break;
            case CODE_LB: rip_off_label(); break;
            case CODE_SP: set_color(); break;
            default: get_chars_until_new_inst(); break;
            }
        }
    } catch (const run_end& end) {
        return end.status;
    }
}

}  // namespace polyxy
