/*
 * Checks each row with counted_and_in_place_problem; a row that fails is reported and the rows
 * after it still run.
 */
#include "drawing_table.h"

#include <gtest/gtest.h>

#include "support.h"

namespace polyxy::testing {

void expect_drawings(std::span<const drawing_case> cases)
{
    for (const drawing_case& c : cases) {
        EXPECT_EQ(counted_and_in_place_problem(c.input, c.output, c.messages), "")
            << ::testing::PrintToString(c.input);
    }
}

}  // namespace polyxy::testing
