#include "instruction_loop.h"

#include "conversion_state.h"
#include "hpgl_input.h"
#include "plot_output.h"

namespace polyxy {

int convert(byte_source& input, byte_sink& output, const char* input_name)
{
    reset_conversion_state(input, output, input_name);
    try {
        // Nothing here ends the loop: the character source ends the run.
        for (;;) {
            int code = seemsHPGL != 0 ? run_pen_instructions() : no_instruction_read;
            if (code == no_instruction_read) {
                code = get_hpgl_command();
            }
            switch (code) {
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
