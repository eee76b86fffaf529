// libFuzzer target: converts arbitrary bytes in-process and checks what comes
// out, beyond the absence of crashes: the output is a well-formed vertex file,
// and reading the input in small blocks gives exactly what reading it whole does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <string_view>

#include "support.h"
#include "vertex_file_check.h"

namespace {

using polyxy::testing::convert_text;
using polyxy::testing::run_result;

[[noreturn]] void fail(const char* what, const std::string& detail)
{
    (void)std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const run_result whole = convert_text(input);
    if (whole.status != 1) {
        fail("exit status", std::to_string(whole.status));
    }
    if (const std::string problem = polyxy::testing::vertex_file_problem(whole.output);
        !problem.empty()) {
        fail("malformed vertex file", problem);
    }
    // The block size follows from the input, so every size gets tried.
    const std::size_t chunk = size == 0 ? 1 : 1 + data[size - 1] % 7;
    const run_result pieces = convert_text(input, chunk);
    if (pieces.output != whole.output || pieces.messages != whole.messages) {
        fail("reading in blocks changed the result, block size", std::to_string(chunk));
    }
    return 0;
}
