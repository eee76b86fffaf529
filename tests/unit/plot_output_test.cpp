// The pen state machine and the vertex file it writes; labels and pen
// selection, which write nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "conversion_state.h"
#include "drawing_table.h"
#include "plot_output.h"
#include "support.h"

namespace polyxy::testing {
namespace {

using namespace std::string_literals;

TEST(PenMotion, StrokesVerticesAndBreaks)
{
    const drawing_case cases[] = {
        {"PU;PA100,100;PD;PA200,100,200,200;PU;",
         lines({{100, 100}, {200, 100}, {200, 200}, BREAK})},
        {"PD100,0;", lines({{0, 0}, {100, 0}})},
        {"PA50,50;PD;PU;", lines({{50, 50}, {50, 50}, BREAK})},
        {"PA50,50;PD;PA;PU;", lines({{50, 50}, BREAK})},
        {"PA50,50;PD;PR;PU;", lines({{50, 50}, BREAK})},
        {"PD;PD;", lines({{0, 0}, {0, 0}})},
        {"PD1,1;PD2,2;PU;PU;", lines({{0, 0}, {1, 1}, {1, 1}, {2, 2}, BREAK})},
        {"PR10,10;PD10,0;", lines({{10, 10}, {20, 10}})},
        {"PR10,10;PD;PR5,-20,-5,0;PU;", lines({{10, 10}, {15, -10}, {10, -10}, BREAK})},
        {"PA5,5;PU10,10;PD;", lines({{10, 10}})},
        {"PA5,5;PR;PU10,10;PD;", lines({{15, 15}})},
        {"PA32767,-32768;PD;PR1,-1;", lines({{32767, -32768}, {-32768, 32767}})},
        {"PU;PU1,1;", ""},
        {"PA1,2,3,4;PR5,6;PA-7,8;", ""},
        {"PD;PU;PD;PU;", lines({{0, 0}, {0, 0}, BREAK, {0, 0}, {0, 0}, BREAK})},
        // Input ending inside a parameter writes nothing for it.
        {"PD10,20", lines({{0, 0}})},
        {"PD10,20\r", lines({{0, 0}})},
        {"PD10,20\n", lines({{0, 0}, {10, 20}})},
        {"PD10,20;", lines({{0, 0}, {10, 20}})},
    };
    expect_drawings(cases);
}

TEST(PenMotion, WritesEveryLineInFullAcrossOutputBlocks)
{
    // Enough vertices to fill several output blocks, with the widest lines.
    std::string input = "PD";
    std::string expected = vertex(0, 0);
    for (int i = 0; i < 40000; ++i) {
        input += i % 2 != 0 ? "-32768,-32768," : "32767,-1,";
        expected += i % 2 != 0 ? vertex(-32768, -32768) : vertex(32767, -1);
    }
    input += "0,0;PU;";
    expected += lines({{0, 0}, BREAK});
    EXPECT_EQ(convert_text(input).output, expected);
}

TEST(PenMotion, OutputIsHandedOverInWholeBlocks)
{
    // File systems take whole pages fastest: every write but the last is
    // one full block.
    std::string input = "PD";
    for (int i = 0; i < 40000; ++i) {
        input += "12345,-6789,";
    }
    input += "0,0;";
    memory_source source(input);
    memory_sink output;
    const run_result run = convert_between(source, output);
    ASSERT_GT(output.writes().size(), 2U);
    for (std::size_t i = 0; i + 1 < output.writes().size(); ++i) {
        EXPECT_EQ(output.writes()[i], output_stream::block_size) << "write " << i;
    }
    EXPECT_EQ(run.output.size(), lines({{0, 0}}).size() + 40000 * vertex(12345, -6789).size() +
                                     lines({{0, 0}}).size());
}

TEST(PenMotion, EverySixteenBitValueIsWrittenInPlainDecimal)
{
    // Relative steps of 1 from -32768 visit every value once and wrap to -32768.
    std::string input = "PA-32768,0;PD;PR";
    std::string expected = vertex(-32768, 0);
    for (int step = 1; step <= 65536; ++step) {
        input += step == 1 ? "1,0" : ",1,0";
        expected += vertex(step % 65536 - 32768, 0);
    }
    input += ";";
    const std::string output = convert_text(input).output;
    // Compared from the first difference on: a diff of the whole would be slow.
    const auto differ =
        std::mismatch(output.begin(), output.end(), expected.begin(), expected.end());
    const auto at = static_cast<std::size_t>(differ.first - output.begin());
    EXPECT_EQ(output.substr(at, 40), expected.substr(at, 40)) << "at byte " << at;
}

TEST(Labels, LabelTextIsNeverReadAsInstructions)
{
    // Labels this long need a plot instruction before them, or the input would
    // be rejected as not HPGL.
    const std::string label_256 = "PA;LB" + std::string(255, 'x') + "\x03";
    const drawing_case cases[] = {
        {"LBPA10,10\x03PD;", lines({{0, 0}})},
        {"LBline one\r\nPD1,1;\nline two\x03PD;", lines({{0, 0}})},
        {"LB\0PD;\x03PD;"s, lines({{0, 0}})},
        // 256 characters with the ETX last: the label ends there.
        {label_256 + "PD;", lines({{0, 0}})},
        // No ETX in 256 characters: skipped on to the next terminator, so a ';'
        // in the rest of the text ends the label early.
        {"PA;LB" + std::string(256, 'x') + "PD5,5\x03PD;", lines({{0, 0}})},
        {"PA;LB" + std::string(256, 'x') + ";PD1,1;PD2,2;",
         lines({{0, 0}, {1, 1}, {1, 1}, {2, 2}})},
        {"PA;LB" + std::string(300, 'x') + ";PD;", lines({{0, 0}})},
        {"PA;LB" + std::string(300, 'x') + "PD;PD;", lines({{0, 0}})},
        // The 256th character is taken raw, even a ';': the skip behind it
        // runs to the ';' after 1,1.
        {"PA;LB" + std::string(255, 'x') + ";PD1,1;PD2,2;", lines({{0, 0}, {2, 2}})},
        // The skip passes over a line feed and ends at ':'.
        {"PA;LB" + std::string(256, 'x') + "\nPD1,1:PD2,2;", lines({{0, 0}, {2, 2}})},
        // Label text is raw: each blank is one of the 256, so the ETX after
        // 300 spaces is past them and the skip ends at the ';' after "a".
        {"PA;LB" + std::string(300, ' ') + "a;PD1,1;\x03PD2,2;",
         lines({{0, 0}, {1, 1}, {1, 1}, {2, 2}})},
        // Only ETX ends a label that has one: not ';' nor ':'.
        {"PA;LBa;PD1,1;PD2,2;\x03PD3,3;", lines({{0, 0}, {3, 3}})},
        {"PA;LBa:PD1,1;PD2,2;\x03PD3,3;", lines({{0, 0}, {3, 3}})},
        // DT is skipped: labels still end with ETX.
        {"DT*;LBabc*PD1,1;\x03PD2,2;", lines({{0, 0}, {2, 2}})},
    };
    expect_drawings(cases);
}

TEST(PenSelection, RecordsTheLastValue)
{
    const struct {
        const char* input;
        int color;
        const char* messages;
    } cases[] = {
        {"SP1;", 1, ""},   {"SP;", 0, ""},         {"SP1,2;", 2, ""},
        {"SP1;2;", 2, ""}, {"SP1,;", 1, ""},       {"SP3;SP;", 0, ""},
        {"SP-2;", -2, ""}, {"SP70000;", 4464, ""}, {"SP+4;", 0, ""},
    };
    for (const auto& c : cases) {
        // Read by request, and in place.
        for (const std::string_view before : {std::string_view(), in_place}) {
            const std::string input = std::string(before) + c.input;
            const run_result r = convert_text(input);
            EXPECT_EQ(pen.color, c.color) << input;
            EXPECT_EQ(r.messages, c.messages) << input;
            EXPECT_EQ(r.output, "") << input;
        }
    }
}

}  // namespace
}  // namespace polyxy::testing
