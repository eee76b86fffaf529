// The character source: request counting and the not-HPGL verdict, blank
// skipping, block boundaries, and how a run ends.
#include <gtest/gtest.h>

#include <string>

#include "hpgl_input.h"
#include "support.h"

namespace polyxy::testing {
namespace {

using namespace std::string_literals;

constexpr std::string_view not_hpgl = "Input file drawing.plt is not HPGL.\n";

struct verdict_case {
    const char* what;
    std::string input;
    bool rejected;
    std::string output = "";
};

TEST(CharacterSource, RejectsOnlyOnTheRequestAfterTheFirst160)
{
    const std::string drawn = lines({{0, 0}, {1, 1}});
    const verdict_case cases[] = {
        {"159 digits: end of input first", repeat("1", 159), false},
        {"160 digits", repeat("1", 160), true},
        {"158 digits, PA in time", repeat("1", 158) + "PA;", false},
        {"159 digits, PA too late", repeat("1", 159) + "PA;", true},
        {"a run of blanks is one request", "\r\n" + repeat("1\r\n \t", 158) + "PA;", false},
        {"and so is the blank run before the next", repeat("1\r\n", 159) + "PA;", true},
        {"label bytes count one each", "LB" + repeat("x", 155) + "\x03PA;", false},
        {"one label byte more", "LB" + repeat("x", 156) + "\x03PA;", true},
        // L B, 157 label bytes, the ETX: the P after it is the 161st.
        {"a label's ETX as the 160th request", "LB" + repeat("x", 157) + "\x03PD1,1;", true},
        // P U, '1' peeked and read again, ',', '2', 'P' read and pushed back
        // by the token and by the peek, then P A: 10 requests after the digits.
        {"a pushed-back character costs a request again", repeat("1", 150) + "PU1,2PA;", false},
        {"one digit more", repeat("1", 151) + "PU1,2PA;", true},
        {"PU is not a plot instruction", "PU;" + repeat("1", 160), true},
        // Pairs are counted one request a byte even where a whole window of
        // them lies in the block.
        {"nor are its pairs", "PU" + repeat("1,2,", 60) + "3,4;PA;" + repeat(" ", 100), true},
        {"nor are SP and DT", "SP1;DT;" + repeat("1", 160), true},
        {"once a plot instruction is met, never", "PR;" + repeat("1", 100000), false},
        // I N, the blanks and the ';' in one request, P A: 5 requests.
        {"a skipped instruction's blanks are one request", "IN" + repeat(" ", 160) + ";PA;PD1,1;",
         false, drawn},
        {"label text is raw, its blanks count one each", "LB" + repeat(" ", 156) + "\x03PA;PD1,1;",
         true},
        // P U, the ';' that ends the list consumed by the peek, then the
        // digits and P A: 160 requests.
        {"a terminator ends a list once", "PU;" + repeat("1", 155) + "PA;PD1,1;", false, drawn},
        // P U, the peek, 6 requests for "12345," and 6 for "12345;", the
        // peek of the second ';': 16 before the digits.
        {"every byte of a token is a request", "PU12345,12345;;" + repeat("1", 142) + "PA;PD1,1;",
         false, lines({{12345, 12345}, {1, 1}})},
        {"one digit more after the token", "PU12345,12345;;" + repeat("1", 143) + "PA;PD1,1;",
         true},
        // S P, the peek, '1' and ';', the peek of the second ';': 6 before
        // the digits, and the A is the 161st.
        {"SP's values are counted", "SP1;;" + repeat("1", 153) + "PA;PD1,1;", true},
    };
    for (const auto& c : cases) {
        const run_result r = convert_text(c.input);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.messages, c.rejected ? not_hpgl : "") << c.what;
        EXPECT_EQ(r.output, c.output) << c.what;
        // The rejection leaves the streams to the caller; end of input closes both.
        EXPECT_EQ(r.input_closed, !c.rejected) << c.what;
        EXPECT_EQ(r.output_closed, !c.rejected) << c.what;
    }
}

TEST(CharacterSource, EmptyInputGivesEmptyOutputAndClosesBoth)
{
    const run_result r = convert_text("");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.messages, "");
    EXPECT_TRUE(r.input_closed);
    EXPECT_TRUE(r.output_closed);
}

TEST(CharacterSource, SkipsBlanksAndNulsButReturnsThemRaw)
{
    // NULs and line ends between the letters of a mnemonic are passed over; in
    // a token a NUL ends it and a carriage return is part of it.
    EXPECT_EQ(convert_text("P\0\r\n D1\0"
                           "2;PA7,\r;"s)
                  .output,
              lines({{0, 0}, {1, 2}, {7, 0}}));
    // 0x1A is an ordinary byte, not an end of file.
    EXPECT_EQ(convert_text("\x1aPD10,20;\x1aPA30,30;").output, lines({{0, 0}, {10, 20}, {30, 30}}));
    // 0x80 and above are neither letters nor digits.
    EXPECT_EQ(convert_text("\xd0\xc1PD\xb1;PA1,2;").output, lines({{0, 0}, {1, 2}}));
}

TEST(CharacterSource, BlockBoundariesChangeNothing)
{
    const std::string input = "IN;SP1;PU100,200;PD 300 , 400,-500,600;PU;LBtext\x03"
                              "PR10,10;PD;PR-20,5\r\n,7,\r\n8;PU;PA" +
                              repeat("7", 70) + ",1;PD1,,2;PU;SP;pd5,5";
    const pieces_result r = convert_in_pieces(input);
    ASSERT_NE(r.whole.output, "");
    EXPECT_EQ(r.problem, "");
}

// The first read of nothing ends the input, even where it comes while a
// token is open: what the source would serve after it is never read.
TEST(CharacterSource, NothingIsReadAfterAReadOfNothing)
{
    const struct {
        std::string input;
        std::size_t first_read;
        std::string output;
    } cases[] = {
        {"SP1"
         "2;PD;",
         3, ""},  // by request: SP's value is open
        {"PD10,2"
         "0;PD;",
         6, lines({{0, 0}})},  // in place: the pair is open
    };
    for (const auto& c : cases) {
        varying_source source(c.input, {c.first_read, 0, 64});
        memory_sink output;
        const run_result r = convert_between(source, output);
        EXPECT_EQ(r.status, 1) << c.input;
        EXPECT_EQ(r.output, c.output) << c.input;
        EXPECT_EQ(r.messages, "") << c.input;
    }
}

TEST(CharacterSource, ReportsAFailedReadAndKeepsWhatWasConverted)
{
    const std::string input = "PD10,20;PA30,40;PA50,60;";
    memory_source source(input, 4, 16);  // fails after "PD10,20;PA30,40;"
    memory_sink output;
    const run_result r = convert_between(source, output);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, lines({{0, 0}, {10, 20}, {30, 40}}));
    EXPECT_EQ(r.messages, "Trouble in get_char reading hpglfile file\n");
    EXPECT_TRUE(r.input_closed);
    EXPECT_TRUE(r.output_closed);
}

// Reading goes ahead of the conversion, to keep the block topped up; a read
// that fails must still show where the input read so far ends, no sooner:
// what is converted and said is what the input cut there gives, and then
// the message.
TEST(CharacterSource, AFailedReadShowsWhereTheInputReadEndsNotWhenItWasRead)
{
    std::string input = "IN;PA0,0;";
    for (int i = 0; input.size() < 3 * input_block + 2000; ++i) {
        input += "PD" + std::to_string(i % 30000) + "," + std::to_string(i % 977) +
                 (i % 3 == 0 ? ";\r\n" : ",1;") + (i % 50 == 0 ? "PU;LBtext\x03" : "");
    }
    for (const std::size_t cut :
         {std::size_t{17}, input_block - 300, input_block + 5, 2 * input_block + 1000}) {
        for (const std::size_t chunk : {std::size_t{0}, std::size_t{4099}}) {
            memory_source source(input, chunk, cut);
            memory_sink output;
            const run_result failed = convert_between(source, output);
            const run_result cut_short = convert_text(std::string_view(input).substr(0, cut));
            EXPECT_EQ(failed.output, cut_short.output) << "cut " << cut << " chunk " << chunk;
            EXPECT_EQ(failed.messages,
                      cut_short.messages + "Trouble in get_char reading hpglfile file\n")
                << "cut " << cut << " chunk " << chunk;
        }
    }
}

struct close_case {
    const char* what;
    int input_close;
    int output_close;
    bool writes_fail;
    std::string expected;
};

TEST(CharacterSource, ChecksBothClosesAndReportsALostWriteOnce)
{
    const std::string input_msg = "Trouble in get_char closing hpglfile file\n";
    const std::string output_msg = "Trouble in get_char closing xytabfile file\n";
    const close_case cases[] = {
        {"all well", 0, 0, false, ""},
        {"input close fails", -1, 0, false, input_msg},
        {"output close fails", 0, -1, false, output_msg},
        {"both fail, in order", -1, -1, false, input_msg + output_msg},
        {"a write fails, the close does not", 0, 0, true, output_msg},
        {"a write and the close fail", 0, -1, true, output_msg},
    };
    for (const auto& c : cases) {
        memory_source source("PD1,1;");
        source.close_result = c.input_close;
        memory_sink output(c.writes_fail);
        output.close_result = c.output_close;
        const run_result r = convert_between(source, output);
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_EQ(r.messages, c.expected) << c.what;
        EXPECT_TRUE(r.input_closed && r.output_closed) << c.what;
    }
}

TEST(CharacterSource, NothingWrittenNothingLost)
{
    memory_source source("PA1,1;PU2,2;");
    memory_sink output(true);
    EXPECT_EQ(convert_between(source, output).messages, "");
}

}  // namespace
}  // namespace polyxy::testing
