// Stored inputs (fuzzer findings, the fixtures, the sample) replayed with the
// fuzz target's checks: a well-formed vertex file, whatever the block size.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support.h"
#include "vertex_file_check.h"

namespace polyxy::testing {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> stored_inputs()
{
    const fs::path root = POLYXY_SOURCE_DIR;
    std::vector<fs::path> inputs;
    for (const fs::path& folder :
         {root / "tests/regressions", root / "tests/e2e/fixtures", root / "examples"}) {
        // The iterator does not descend into subfolders and throws if a folder is missing, so a
        // moved folder fails the test instead of quietly shrinking the list.
        for (const auto& entry : fs::directory_iterator(folder)) {
            const fs::path& path = entry.path();
            // Whatever is not excluded here is replayed, files without an extension included, so a
            // new kind of companion file in these folders needs its extension added.
            if (path.extension() != ".md" && path.extension() != ".xyt" &&
                path.extension() != ".err") {
                inputs.push_back(path);
            }
        }
    }
    return inputs;
}

TEST(Regressions, EveryStoredInputConvertsCleanly)
{
    const std::vector<fs::path> inputs = stored_inputs();
    // With an empty list the loop would run no checks and the test would still pass.
    ASSERT_FALSE(inputs.empty());
    for (const fs::path& path : inputs) {
        // Binary mode keeps carriage returns and line feeds as stored on every platform.
        std::ifstream file(path, std::ios::binary);
        const std::string input{std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>()};
        const pieces_result r = convert_in_pieces(input);
        EXPECT_EQ(r.whole.status, 1) << path;
        EXPECT_EQ(vertex_file_problem(r.whole.output), "") << path;
        EXPECT_EQ(r.problem, "") << path;
    }
}

TEST(Regressions, TheVertexFileCheckRejectsWhatTheConverterNeverWrites)
{
    EXPECT_EQ(vertex_file_problem(""), "");
    EXPECT_EQ(vertex_file_problem(lines({{0, 0}, {-32768, 32767}, BREAK})), "");
    // Each text breaks the format in one place: 32768 and -32769, for example, lie just one past
    // either end of the 16-bit range.
    for (const char* bad : {"1 2\n", "1 2", "1  2\r\n", "01 2\r\n", "-0 1\r\n", "+1 2\r\n",
                            "32768 0\r\n", "0 -32769\r\n", "1e307\r\n", "1 2 3\r\n", "1 2\r\r\n"}) {
        EXPECT_NE(vertex_file_problem(bad), "") << bad;
    }
}

}  // namespace
}  // namespace polyxy::testing
