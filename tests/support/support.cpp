/*
 * Runs conversions in memory and reports a disagreement as text, empty when there is none.
 * convert_text wraps its input in a memory_source and goes through convert_between, which gathers
 * a run_result; difference compares two of these. convert_in_pieces and the two problem functions
 * build on that pair, adding prefixes that say which reading failed. Messages go through the
 * global message_sink, so one conversion at a time can collect them.
 */
#include "support.h"

#include <algorithm>
#include <vector>

#include "instruction_loop.h"

namespace polyxy::testing {

run_result convert_between(byte_source& source, memory_sink& output)
{
    memory_sink messages;
    // The sink is a local, so the global pointer is cleared again before returning.
    message_sink = &messages;
    run_result result;
    result.status = convert(source, output, "drawing.plt");
    message_sink = nullptr;
    result.output = output.text();
    result.messages = messages.text();
    result.output_closed = output.closed();
    return result;
}

run_result convert_between(memory_source& source, memory_sink& output)
{
    // The cast picks the overload for byte_source; without it this call would choose itself and
    // never end.
    run_result result = convert_between(static_cast<byte_source&>(source), output);
    result.input_closed = source.closed();
    return result;
}

run_result convert_text(std::string_view input, std::size_t chunk)
{
    memory_source source(input, chunk);
    memory_sink output;
    return convert_between(source, output);
}

namespace {

// Up to 40 bytes of `text` from `at`, with the bytes that are not printable
// as escapes.
std::string excerpt(const std::string& text, std::size_t at)
{
    std::string shown;
    // min() keeps substr() from throwing should `at` lie past the end. A carriage return, 0x0d,
    // comes out as \x0d: high half 0, low half 13.
    for (const char c : std::string_view(text).substr(std::min(at, text.size()), 40)) {
        if (c >= ' ' && c <= '~') {
            shown += c;
        } else {
            constexpr char hex[] = "0123456789abcdef";
            const auto byte = static_cast<unsigned char>(c);
            shown += "\\x";
            shown += hex[byte >> 4U];
            shown += hex[byte & 15U];
        }
    }
    return '"' + shown + '"';
}

// Sizes from 1 to 300, enough of them to serve `total` bytes.
std::vector<std::size_t> varying_sizes(std::size_t total, std::uint64_t seed)
{
    std::vector<std::size_t> sizes;
    // Each size is at least 1, since a read of 0 would end the input early. The empty() test gives
    // empty input one size too, which varying_source requires. `seed` is a copy, so the caller can
    // still report the number it started from.
    for (std::size_t served = 0; served < total || sizes.empty();) {
        sizes.push_back(1 + static_cast<std::size_t>(splitmix64(seed) % 300));
        served += sizes.back();
    }
    return sizes;
}

}  // namespace

std::uint64_t splitmix64(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31U);
}

std::string difference(const run_result& expected, const run_result& got)
{
    // The first difference found is returned: status, then messages, then output. The closed flags
    // are not compared.
    if (got.status != expected.status) {
        return "status " + std::to_string(got.status) + ", expected " +
               std::to_string(expected.status);
    }
    if (got.messages != expected.messages) {
        return "messages " + excerpt(got.messages, 0) + ", expected " +
               excerpt(expected.messages, 0);
    }
    if (got.output != expected.output) {
        // With four iterators the search stops at the end of the shorter text. If `got` holds "ab"
        // and `expected` "abc", `at` is 2 and the excerpt of `got` is empty.
        const auto differ = std::mismatch(got.output.begin(), got.output.end(),
                                          expected.output.begin(), expected.output.end());
        const auto at = static_cast<std::size_t>(differ.first - got.output.begin());
        return "output differs at byte " + std::to_string(at) + " of " +
               std::to_string(got.output.size()) + ": " + excerpt(got.output, at) + ", expected " +
               excerpt(expected.output, at);
    }
    return "";
}

pieces_result convert_in_pieces(std::string_view input, std::span<const std::size_t> sizes,
                                std::uint64_t seed)
{
    // The whole reading is the reference; `problem` comes from the first reading that differs from
    // it.
    pieces_result result{convert_text(input), ""};
    for (const std::size_t size : sizes) {
        result.problem = difference(result.whole, convert_text(input, size));
        if (!result.problem.empty()) {
            result.problem = "in pieces of " + std::to_string(size) + " bytes: " + result.problem;
            return result;
        }
    }
    varying_source source(input, varying_sizes(input.size(), seed));
    memory_sink output;
    result.problem = difference(result.whole, convert_between(source, output));
    if (!result.problem.empty()) {
        result.problem =
            "in reads of varying size, seed " + std::to_string(seed) + ": " + result.problem;
    }
    return result;
}

std::string conversion_problem(std::string_view input, std::string_view output,
                               std::string_view messages)
{
    run_result expected;
    expected.status = 1;
    expected.output = output;
    expected.messages = messages;
    const pieces_result r = convert_in_pieces(input);
    const std::string whole = difference(expected, r.whole);
    return whole.empty() ? r.problem : "whole: " + whole;
}

std::string counted_and_in_place_problem(std::string_view input, std::string_view output,
                                         std::string_view messages)
{
    const std::string counted = conversion_problem(input, output, messages);
    if (!counted.empty()) {
        return "counted: " + counted;
    }
    // The prefix draws nothing, so the same output and messages are expected.
    const std::string in_place_problem =
        conversion_problem(std::string(in_place) + std::string(input), output, messages);
    return in_place_problem.empty() ? "" : "in place: " + in_place_problem;
}

std::string repeat(std::string_view piece, std::size_t times)
{
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

started_conversion::started_conversion(std::string_view input) : source(input)
{
    reset_conversion_state(source, output, "drawing.plt");
    message_sink = &messages;
}

started_conversion::~started_conversion()
{
    // `messages` is about to be destroyed, so the global must not keep pointing at it.
    message_sink = nullptr;
}

}  // namespace polyxy::testing
