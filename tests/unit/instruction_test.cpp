// Mnemonic search, the instruction codes, and skipping instructions that have
// no handler.
#include <gtest/gtest.h>

#include <string>

#include "drawing_table.h"
#include "hpgl_input.h"
#include "support.h"

namespace polyxy::testing {
namespace {

using namespace std::string_literals;

TEST(Instructions, HashKnowsTheMnemonicsThatHaveACodeAndNoOther)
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

TEST(Instructions, MnemonicsAreFoundByOneRuleByRequestAndInPlace)
{
    const drawing_case cases[] = {
        // Both letters fold to upper case.
        {"sp;pU5,5;Pd;pD;", lines({{5, 5}, {5, 5}})},
        // Blanks, line ends and NULs between the letters are passed over,
        // and so are they before a mnemonic.
        {"P U5,5;P\r\nD;P\0\t D;"s, lines({{5, 5}, {5, 5}})},
        {"PD; \r\n\tPD;\0 PD;"s, lines({{0, 0}, {0, 0}, {0, 0}})},
        // What is not a letter is dropped while the first letter is sought,
        // bytes from 0x80 too; as the second character it makes a mnemonic
        // worth 0, skipped with its list. (0xD0, 0xA0 and 0xD2 are 'P', a
        // space and 'R' with the high bit set.)
        {"+.-*12,34;\x01\x7f\r\nPD1,1;", lines({{0, 0}, {1, 1}})},
        {"\xd0R5,5;P\xa0R6,6;P\xd2-7,7;PD;", lines({{0, 0}})},
        // ETB takes the next character as the second of a mnemonic worth 0,
        // whose skip runs to the ';' after 1,1; blanks before that character
        // are passed over.
        {"PD;PU;\x17PD1,1;PD2,2;", lines({{0, 0}, {0, 0}, BREAK, {0, 0}, {2, 2}})},
        {"\x17 \r\n\0PD1,1;PD2,2;"s, lines({{0, 0}, {2, 2}})},
        // A terminator as the second character is consumed with the
        // mnemonic, so the skip runs on to the end of the next instruction.
        {"P:PD1,1;P\x03PD2,2;\x17;PD3,3;PD4,4;", lines({{0, 0}, {4, 4}})},
    };
    expect_drawings(cases);
}

TEST(Instructions, InstructionsWithoutAHandlerAreSkippedToTheirTerminator)
{
    const drawing_case cases[] = {
        // The PA has no terminator of its own and goes with the IN.
        {"IN PA10,10;PD;", lines({{0, 0}})},
        // DT is skipped, so the PD after it on the same instruction is lost.
        {"DT*PD;PD;", lines({{0, 0}})},
        // A mnemonic ending in its own terminator skips the following instruction.
        {"PD;P;PU;PA5,5;", lines({{0, 0}, {5, 5}})},
        // ETB takes one more character as the mnemonic, then skips to ';'.
        {"\x17PD;PD;", lines({{0, 0}})},
        // Colon and ETX end an instruction too; a line feed is passed over.
        {"IN:PD;IN\x03PD;IN\nPD;PD;", lines({{0, 0}, {0, 0}, {0, 0}})},
        // A list starting with '+', '.' or ',' is empty; the rest is passed over.
        {"PA+10,20;PD;PA.5;PA,7;", lines({{0, 0}})},
        {"PA10,20;;30,40;PD;", lines({{10, 20}})},
        // A NUL is passed over like a line feed; bytes from 0x80 end nothing
        // (0xBB, 0xBA and 0x83 are ';', ':' and ETX with the high bit set).
        {"IN\0\xbb\xba\x83PD1,1;PD2,2;"s, lines({{0, 0}, {2, 2}})},
        // A terminator ends the skip however far from the mnemonic it is.
        {"IN" + std::string(70, 'x') + ":PD1,1;DT" + std::string(130, '7') + "\x03PD2,2;",
         lines({{0, 0}, {1, 1}, {1, 1}, {2, 2}})},
    };
    expect_drawings(cases);
}

}  // namespace
}  // namespace polyxy::testing
