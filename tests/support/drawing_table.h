// The unit tests' table of whole drawings and the vertex files they give.
#pragma once

#include <span>
#include <string>

namespace polyxy::testing {

struct drawing_case {
    std::string input;
    std::string output;
    std::string messages = "";
};

// Converts each drawing both ways, as it stands (requests counted up to its
// first plot instruction) and in place, whole and in pieces, and fails the
// running test with the row's input where it gives other output or
// messages.
void expect_drawings(std::span<const drawing_case> cases);

}  // namespace polyxy::testing
