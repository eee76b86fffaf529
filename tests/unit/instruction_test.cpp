// Mnemonic search, the instruction codes, and skipping instructions that have
// no handler.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "hpgl_input.h"
#include "support.h"

namespace polyxy::testing {
namespace {

TEST(Instructions, HashKnowsExactlyTheSevenMnemonics)
{
    const struct {
        const char* mnemonic;
        int code;
    } cases[] = {
        {"PA", CODE_PA},    {"PR", CODE_PR},    {"PU", CODE_PU}, {"PD", CODE_PD},
        {"LB", CODE_LB},    {"SP", CODE_SP},    {"DT", CODE_DT}, {"IN", CODE_OTHER},
        {"AP", CODE_OTHER}, {"pa", CODE_OTHER},  // folding happens before hash
        {"P;", CODE_OTHER}, {"PAX", CODE_PA},    // only two characters compared
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hash(c.mnemonic), c.code) << c.mnemonic;
    }
}

TEST(Instructions, MnemonicSearchFoldsCaseAndPassesOverWhatIsNotALetter)
{
    const struct {
        const char* input;
        int code;
    } cases[] = {
        {"pa", CODE_PA},
        {"pU", CODE_PU},
        {"P A", CODE_PA},
        {"P\r\nD", CODE_PD},
        {"12,+.;\r\n: SP", CODE_SP},
        {"\x17P", CODE_OTHER},
        {"IN", CODE_OTHER},
    };
    for (const auto& c : cases) {
        started_conversion run(c.input);
        int code = -1;
        EXPECT_TRUE(run.run([&] { code = get_hpgl_command(); })) << c.input;
        EXPECT_EQ(code, c.code) << c.input;
        // Both characters of the mnemonic have been consumed.
        EXPECT_FALSE(run.run([] { get_char(raw_mode); })) << c.input;
    }
}

struct drawing_case {
    std::string input;
    std::string output;
};

// Each drawing is read both ways: as it stands, where its mnemonics are read
// by request up to its first plot instruction, and in place.
void expect_drawings(std::span<const drawing_case> cases)
{
    for (const auto& c : cases) {
        EXPECT_EQ(counted_and_in_place_problem(c.input, c.output), "")
            << ::testing::PrintToString(c.input);
    }
}

TEST(Instructions, MnemonicsAreFoundByOneRuleByRequestAndInPlace)
{
    const std::string B(BREAK);
    const drawing_case cases[] = {
        // ETB takes the next character as the second of a mnemonic worth 0,
        // whose skip runs to the ';' after 1,1.
        {"PD;PU;\x17PD1,1;PD2,2;", "0 0\r\n0 0\r\n" + B + "0 0\r\n2 2\r\n"},
    };
    expect_drawings(cases);
}

TEST(Instructions, InstructionsWithoutAHandlerAreSkippedToTheirTerminator)
{
    const struct {
        const char* input;
        const char* output;
    } cases[] = {
        // The PA has no terminator of its own and goes with the IN.
        {"IN PA10,10;PD;", "0 0\r\n"},
        // DT is skipped, so the PD after it on the same instruction is lost.
        {"DT*PD;PD;", "0 0\r\n"},
        // A mnemonic ending in its own terminator skips the following instruction.
        {"PD;P;PU;PA5,5;", "0 0\r\n5 5\r\n"},
        // ETB takes one more character as the mnemonic, then skips to ';'.
        {"\x17PD;PD;", "0 0\r\n"},
        // Colon and ETX end an instruction too; a line feed is passed over.
        {"IN:PD;IN\x03PD;IN\nPD;PD;", "0 0\r\n0 0\r\n0 0\r\n"},
        // A list starting with '+', '.' or ',' is empty; the rest is passed over.
        {"PA+10,20;PD;PA.5;PA,7;", "0 0\r\n"},
        {"PA10,20;;30,40;PD;", "10 20\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(convert_text(c.input).output, c.output) << c.input;
    }
}

}  // namespace
}  // namespace polyxy::testing
