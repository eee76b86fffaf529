// Google Benchmark micro-benchmarks of the converter core, in memory: no file
// system in the way, so they show the reader and the writer alone. Each runs
// with every byte classifier the build has, to show what each form pays.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "byte_classes.h"
#include "byte_io.h"
#include "conversion_state.h"
#include "instruction_loop.h"
#include "memory_io.h"

namespace {

// Counts what it is given and keeps nothing.
class counting_sink final : public polyxy::byte_sink {
public:
    // Succeeds on every call, so no pass ends early on a failed write.
    bool write(const unsigned char*, std::size_t size) override
    {
        bytes += size;
        return true;
    }
    int close() override { return 0; }
    std::size_t bytes = 0;
};

// Adds whole pieces only, so that no instruction is cut: the text may pass `size` by less than one
// piece, and a `size` of 9 or less gives the header alone.
std::string repeated(const std::string& piece, std::size_t size)
{
    std::string text = "IN;SP1;\r\n";
    while (text.size() < size) {
        text += piece;
    }
    return text;
}

void convert_text(benchmark::State& state, const std::string& input, const char* form)
{
    // The choice holds for the whole process and outlasts this call, so each run has to make its
    // own before the timing starts.
    if (!polyxy::use_classifier(form)) {
        state.SkipWithError("this form does not run here");
        return;
    }
    polyxy::message_sink = nullptr;
    for (auto _ : state) {
        // Made anew in each pass, so that every pass converts the text from its first byte.
        polyxy::memory_source source(input);
        counting_sink output;
        benchmark::DoNotOptimize(polyxy::convert(source, output, "bench.plt"));
        benchmark::DoNotOptimize(output.bytes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(input.size()));
}

void polylines(benchmark::State& state, const char* form)
{
    // Static, so that the 4 MiB text is built once and shared by the runs of all forms.
    static const std::string input =
        repeated("PU12345,6789;PD23456,7890,3456,17890,31234,4567,1234,25678;\r\n", 4 << 20);
    convert_text(state, input, form);
}

void relative_strokes(benchmark::State& state, const char* form)
{
    // Each piece starts from an absolute position, so its offsets, which add up to -85,-1029, do
    // not pile up over the repeats.
    static const std::string input =
        repeated("PU;PA1000,2000;PD;PR-120,45,33,-80,7,-999,-5,5;PU;PA;\r\n", 4 << 20);
    convert_text(state, input, form);
}

void labels(benchmark::State& state, const char* form)
{
    // ETX ends the label. The escape stops before S, which is no hexadecimal digit; a letter from
    // A to F there would be read as part of it.
    static const std::string input = repeated("PA1,2;LBPart 12345 rev. C\x03SP2;\r\n", 4 << 20);
    convert_text(state, input, form);
}

}  // namespace

// A form the build lacks is registered too, and skipped when it runs.
#define EVERY_FORM(benchmark_name)                                                                 \
    BENCHMARK_CAPTURE(benchmark_name, plain, "plain");                                             \
    BENCHMARK_CAPTURE(benchmark_name, sse2, "sse2");                                               \
    BENCHMARK_CAPTURE(benchmark_name, avx2, "avx2");                                               \
    BENCHMARK_CAPTURE(benchmark_name, avx512bw, "avx512bw")

EVERY_FORM(polylines);
EVERY_FORM(relative_strokes);
EVERY_FORM(labels);
