// Parameter lists across the end of an input block: each shape of list is
// placed at every offset around the end of the first block, behind a list
// whose pairs were being taken in place, and the conversion must be what
// reading the list one byte at a time gives.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "support.h"

namespace polyxy::testing {
namespace {

using namespace std::string_literals;

struct shape_case {
    const char* what;
    std::string text;  // goes on a PD list after "1,2,"
};

TEST(BlockEnds, EveryShapeOfListAtEveryOffsetReadsAsByteByByte)
{
    const shape_case shapes[] = {
        {"short pairs", "3,4,5,6,"},
        {"1 to 8 digits", "1,22,333,4444,55555,666666,7777777,88888888,"},
        {"signs", "-1,-22,-333,-4444,-55555,-666666,-7777777,-88888888,-,-5,-0,"},
        // The widest pairs taken in place, run on to the block end.
        {"wide pairs", repeat("-1234567,-7654321,", 5)},
        {"wider pairs", "12345678,-12345678,123456789,1,"},
        {"a blank before a terminator", "10,20 ;30,40;"},
        {"blanks around commas", "1 , 2 ,3 4, 5\t,\t6,"},
        {"CR LF inside", "1\r\n,2\r\n,3,\r\n4,"},
        {"a NUL ending a pair", "1,2\0"
                                "3,4,"s},
        {"a mnemonic", "5,6PU7,8;PD"},
        {"terminators", "5,6;7,8:9,10\n11,12\x03"},
        {"a label with ETX", "5,6;LBa;PD1,1;\x03PD"},
        {"a label without ETX", "5,6;LB" + std::string(300, 'x') + ";PD"},
        {"decimals", "1.5,-2.5,"},
        {"an empty value", "1,,2,"},
        {"a token too long", std::string(70, '1') + ",2,"},
        {"a fraction too long", "5." + std::string(70, '0') + ",2,"},
        {"a carriage return before a letter or a digit", "3,4\rPD5,6\r7,8,"},
        {"spaces for commas", "10 20 30 40 , 50 ,60 "},
        {"instructions without a handler",
         "5,6;AA12.5,-3.25,\n90;CI" + std::string(40, '7') + ":IN\x03VS\n\r\0 1;PD"s},
    };
    const std::string head = "IN;PA0,0;";
    const std::string tail = repeat("7,8,", 20) + "9,9;PU;";
    const std::string pairs = repeat("1,2,", 52);
    std::string input;
    for (const shape_case& shape : shapes) {
        // The pairs in place move in windows of 48 bytes of "1,2,": runs of
        // 40 to 51 of them end the last window before the shape at each place.
        for (std::size_t run = 40; run < 52; ++run) {
            for (std::size_t start = input_block - 20; start <= input_block + 20; ++start) {
                // Blanks up to the list; built in place, as copies of a block
                // are most of the time this takes.
                const std::size_t list = start - 4 * run - 2;
                input.assign(head).append(list - head.size(), ' ').append("PD");
                input.append(pairs, 0, 4 * run).append(shape.text).append(tail);
                memory_source source(input);
                memory_sink output;
                const run_result whole = convert_between(source, output);
                // The blanks are served in one read, to keep this quick;
                // from the list on, one byte a read.
                varying_source bytes(input, {list, 1});
                memory_sink byte_output;
                const std::string problem = difference(convert_between(bytes, byte_output), whole);
                ASSERT_EQ(problem, "")
                    << shape.what << ", " << run << " pairs ahead, at "
                    << static_cast<long>(start - input_block) << " from the block end";
            }
        }
    }
}

// The end of the input cuts a list anywhere: a pair whose token is still open
// is never used, however the pairs before it were taken.
TEST(BlockEnds, EveryListCutByTheEndOfInputReadsAsByteByByte)
{
    // The second puts the widest pair last in a window of pairs, so that it
    // ends where a window too near the end of the input would end.
    const std::string lists[] = {
        "IN;PA0,0;PD" + repeat("1,2,", 30) + repeat("-1234567,7654321,", 4) +
            "3,4\r\n5,6 7,8,9.5,10,11\r,12,",
        "IN;PA0,0;PD" + repeat("1,2,", 11) + repeat("-1234567,-7654321,", 3),
    };
    for (const std::string& list : lists) {
        for (std::size_t cut = 10; cut <= list.size(); ++cut) {
            const pieces_result r = convert_in_pieces(std::string_view(list).substr(0, cut));
            ASSERT_EQ(r.problem, "") << "cut after " << cut << " bytes of " << list;
        }
    }
}

}  // namespace
}  // namespace polyxy::testing
