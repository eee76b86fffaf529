// Helpers for driving the converter in-process.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "conversion_state.h"
#include "memory_io.h"

namespace polyxy::testing {

struct run_result {
    int status = 0;
    std::string output;
    std::string messages;
    bool input_closed = false;
    bool output_closed = false;
};

// Converts `input`, served `chunk` bytes per read (0: whole blocks).
run_result convert_text(std::string_view input, std::size_t chunk = 0);

// Converts from `source` into `output`, which the caller has set up (to fail,
// say); the result holds the output written and the messages.
run_result convert_between(memory_source& source, memory_sink& output);

// A conversion over `input` that has been reset but not run, so that single
// reading routines can be driven on it.
class started_conversion {
public:
    explicit started_conversion(std::string_view input);
    ~started_conversion();
    started_conversion(const started_conversion&) = delete;
    started_conversion& operator=(const started_conversion&) = delete;

    // Runs `step`; false when the run ended inside it.
    template <class Step> bool run(Step step)
    {
        try {
            step();
            return true;
        } catch (const run_end&) {
            return false;
        }
    }

    memory_source source;
    memory_sink output;
    memory_sink messages;
};

// The bytes "1e307 1e307" and the line end.
inline constexpr std::string_view BREAK = "1e307 1e307\r\n";

}  // namespace polyxy::testing
