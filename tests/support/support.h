// Helpers for driving the converter in-process.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "conversion_state.h"
#include "hpgl_input.h"
#include "memory_io.h"
#include "vertex_lines.h"

namespace polyxy::testing {

// The byte classifier chosen at its first use, before the unit tests' main
// forced one; set by that main.
extern std::string_view form_chosen_first;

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
// say); the result holds the output written and the messages, and with a
// memory_source whether it was closed.
run_result convert_between(byte_source& source, memory_sink& output);
run_result convert_between(memory_source& source, memory_sink& output);

// The next number of the sequence that `state` stands at (splitmix64): the
// same on every platform, so that a seed always gives the same input.
std::uint64_t splitmix64(std::uint64_t& state);

// How `got` differs from `expected` in status, messages or output, where the
// output differs first; empty when they agree.
std::string difference(const run_result& expected, const run_result& got);

// Piece sizes that put the ends of input blocks everywhere: every few bytes,
// around a window of pairs (64 bytes), well past one, and either side of a
// whole block.
inline constexpr std::size_t input_block = input_stream::block_size;
inline constexpr std::array<std::size_t, 14> piece_sizes = {
    1, 2, 3, 4, 5, 6, 7, 63, 64, 65, 200, 4099, input_block - 1, input_block + 1};

struct pieces_result {
    run_result whole;
    std::string problem;  // which reading differed from the whole, and how; empty if none
};

// Converts `input` whole, then served in pieces of each of `sizes` bytes, then
// in short reads of sizes from 1 to 300 drawn from `seed`, and compares every
// reading with the whole.
pieces_result convert_in_pieces(std::string_view input,
                                std::span<const std::size_t> sizes = piece_sizes,
                                std::uint64_t seed = 1);

// Put in front of a drawing, it makes the reader read in place from the
// start, as it does once a plot instruction has been met, and draws nothing:
// the pen stays up at (0, 0). The PA's list goes on into the drawing where
// the drawing begins with a parameter.
inline constexpr std::string_view in_place = "IN;PA0,0;";

// How converting `input` differs from writing `output` and saying
// `messages`, whole or in pieces (see convert_in_pieces); empty if it does not.
std::string conversion_problem(std::string_view input, std::string_view output,
                               std::string_view messages = "");

// conversion_problem() of `input` as it stands, where requests are counted
// up to its first plot instruction, and behind in_place: one rule, read both
// ways.
std::string counted_and_in_place_problem(std::string_view input, std::string_view output,
                                         std::string_view messages = "");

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

// `piece`, `times` times over.
std::string repeat(std::string_view piece, std::size_t times);

}  // namespace polyxy::testing
