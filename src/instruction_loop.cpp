#include "instruction_loop.h"

#include "conversion_state.h"
#include "hpgl_in_place.h"
#include "hpgl_input.h"
#include "plot_output.h"

namespace polyxy {

namespace {

// Reads a pen instruction's pairs into the pen, one loop for each way of
// moving and drawing, so that neither is tested pair by pair. Each loop is a
// function of its own: inlined into the instruction loop, the four of them
// leave the compiler too few registers. Returns whether the list had a pair.
template <bool relative, bool draws> [[gnu::noinline]] bool trace_pairs_as()
{
    return read_pair_list<pen_sink<relative, draws>>();
}

[[gnu::always_inline]] inline bool trace_pairs(pair_mode mode)
{
    // Lists with no pairs at all are common ("PU;").
    if (list_ends_at_once()) {
        return false;
    }
    if (mode.relative) {
        return mode.draws ? trace_pairs_as<true, true>() : trace_pairs_as<true, false>();
    }
    return mode.draws ? trace_pairs_as<false, true>() : trace_pairs_as<false, false>();
}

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

}  // namespace

int convert(byte_source& input, byte_sink& output, const char* input_name)
{
    reset_conversion_state(input, output, input_name);
    try {
        // Nothing here ends the loop: the character source ends the run.
        for (;;) {
            switch (read_instruction_code()) {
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
