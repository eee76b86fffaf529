// libFuzzer target: converts arbitrary bytes in-process and checks what comes
// out, beyond the absence of crashes: the output is a well-formed vertex file,
// reading the input in pieces gives exactly what reading it whole does, and
// the byte classifier in use gives what the plain one does. POLYXY_FORM in
// the environment names the classifier to fuzz (by default the widest that
// runs here).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "byte_classes.h"
#include "support.h"
#include "vertex_file_check.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail)
{
    (void)std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

// The input's last byte at `back` from the end, 0 where it is shorter.
std::size_t byte_from_end(const std::uint8_t* data, std::size_t size, std::size_t back)
{
    return back < size ? data[size - 1 - back] : 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    if (const char* form = std::getenv("POLYXY_FORM"); form != nullptr && *form != '\0') {
        if (!polyxy::use_classifier(form)) {
            fail("POLYXY_FORM", std::string(form) + " is not built or does not run here");
        }
    }
    (void)std::fprintf(stderr, "fuzzing the %s form\n",
                       std::string(polyxy::classifier_in_use()).c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The piece sizes and the short reads follow from the input, so that the
    // fuzzer steers them too: a few bytes, and up to a few hundred.
    const std::array<std::size_t, 2> sizes = {
        1 + byte_from_end(data, size, 0) % 7,
        1 + (byte_from_end(data, size, 1) << 8U | byte_from_end(data, size, 2)) % 400};
    const polyxy::testing::pieces_result r =
        polyxy::testing::convert_in_pieces(input, sizes, byte_from_end(data, size, 3));
    if (r.whole.status != 1) {
        fail("exit status", std::to_string(r.whole.status));
    }
    if (const std::string problem = polyxy::testing::vertex_file_problem(r.whole.output);
        !problem.empty()) {
        fail("malformed vertex file", problem);
    }
    if (!r.problem.empty()) {
        fail("reading in pieces changed the result", r.problem);
    }
    const std::string in_use(polyxy::classifier_in_use());
    if (in_use != "plain") {
        polyxy::use_classifier("plain");
        const polyxy::testing::run_result plain = polyxy::testing::convert_text(input);
        polyxy::use_classifier(in_use);
        if (const std::string problem = polyxy::testing::difference(plain, r.whole);
            !problem.empty()) {
            fail("the plain classifier reads otherwise", problem);
        }
    }
    return 0;
}
