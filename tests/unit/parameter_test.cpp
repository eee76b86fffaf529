// Parameter lists: where tokens end, what they are worth, and what is reported.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "drawing_table.h"
#include "hpgl_input.h"
#include "support.h"

namespace polyxy::testing {
namespace {

using namespace std::string_literals;
using pairs = std::vector<std::pair<int, int>>;

constexpr const char* empty_msg = "Can't get numeric argument\n";
constexpr const char* long_msg = "String buffer space exceeded\n";

struct list_case {
    std::string input;
    pairs expected;
    std::string messages;
    // The lines that what follows the list writes, in a drawing.
    std::string after = "";
};

// Reads a pair list the way the pen handlers do. With `counting`, requests are
// counted one by one as before the first plot instruction; without, the token
// reader may take whole runs out of the block.
std::pair<pairs, std::string> read_pair_list(const std::string& input, bool counting)
{
    started_conversion run(input);
    seemsHPGL = counting ? 0 : 1;
    pairs read;
    run.run([&] {
        while (peek_at_arg_list()) {
            set_point(xval, yval);
            read.emplace_back(xval, yval);
        }
    });
    return {read, run.messages.text()};
}

// Reads `input` as a pair list both ways, by request and in place.
void expect_pair_list(const std::string& input, const pairs& expected, const std::string& messages)
{
    for (bool counting : {true, false}) {
        const auto [read, said] = read_pair_list(input, counting);
        EXPECT_EQ(read, expected) << "counting " << counting;
        EXPECT_EQ(said, messages) << "counting " << counting;
    }
}

std::string digits(int count, char digit = '0')
{
    return std::string(static_cast<std::size_t>(count), digit);
}

// The lines of a drawing that lowers the pen at (0, 0), then draws to `points`.
std::string vertex_lines(const pairs& points)
{
    std::string drawn = vertex(0, 0);
    for (const auto& [x, y] : points) {
        drawn += vertex(x, y);
    }
    return drawn;
}

TEST(Parameters, PairListsTokensAndValues)
{
    const std::string empty(empty_msg);
    const list_case cases[] = {
        {"10,20;", {{10, 20}}, ""},
        {"10,20PD", {{10, 20}}, "", lines({{10, 20}})},
        {"10,20\r\nPD", {{10, 20}}, "", lines({{10, 20}})},  // the CR is part of the token
        {"10,20,30;PD", {{10, 20}, {30, 0}}, empty_msg, lines({{30, 0}})},
        {"10,20,30;\r\nPD", {{10, 20}, {30, 0}}, "", lines({{30, 0}})},  // the CR is the y token
        {"10,20;30,40;PD", {{10, 20}, {30, 40}}, "", lines({{30, 40}})},
        {"10,20;\r\n30,40;PD", {{10, 20}, {30, 40}}, "", lines({{30, 40}})},
        {"10,20;;30,40;", {{10, 20}}, ""},
        {"10\n20\n30\n40\nPD", {{10, 20}, {30, 40}}, "", lines({{30, 40}})},
        {"10:20\x03"
         "30\0"
         "40;"s,
         {{10, 20}, {30, 40}},
         ""},
        {"10,\r\n20,30;", {{10, 0}, {20, 30}}, ""},
        {"10,,20,30;", {{10, 0}, {20, 30}}, empty_msg},
        {",10,20;", {}, ""},
        {"+10,20;", {}, ""},
        {".5,20;", {}, ""},
        {"-0,-;", {{0, 0}}, ""},
        {"40000,-40000;", {{-25536, 25536}}, ""},
        {"65536,32768;", {{0, -32768}}, ""},
        {"99999999999999999999,1;", {{-1, 1}}, ""},  // 10^20 - 1 is -1 modulo 65536
        {"12.7,-3.9;", {{12, -3}}, ""},
        {"1\t,\t2;", {{1, 2}}, ""},
        {"-\t5,5-5;", {{0, 5}}, ""},
        {"10,+5;", {{10, 5}}, ""},
        // A sign counts only as the first character after leading tabs, and
        // a space behind it ends the token where a digit follows.
        {"10,\t-5;", {{10, -5}}, ""},
        {"--5,5-;", {{0, 5}}, ""},
        {"- 5,6,7;", {{0, 5}, {6, 7}}, ""},
        // A carriage return enters a token wherever it stands, and the
        // number ends before it.
        {"1\r2,3;", {{1, 3}}, ""},
        {"10,20\r5,6,7;", {{10, 20}, {6, 7}}, ""},
        // So do bytes from 0x80, which are no digits.
        {"1\xb2,3;", {{1, 3}}, ""},
        // Spaces alone make no token.
        {"10,  ;20,30;", {{10, 0}, {20, 30}}, empty_msg},
        // An x token ended by a letter leaves an empty y token.
        {"10PD", {{10, 0}}, empty_msg, lines({{10, 0}})},
        // A terminator that ends a token is consumed with it; a second one
        // ends the list. A line feed, passed over where the list may go on,
        // is never the second.
        {"10,20;:30,40;", {{10, 20}}, ""},
        {"10,20:\x03-30,40;", {{10, 20}}, ""},
        {"10,20\n\n30,40;", {{10, 20}, {30, 40}}, ""},
        // Where the next pair would begin, what cannot begin a parameter
        // ends the list; blanks and line ends there are passed over.
        {"10,20,+30,40;", {{10, 20}}, ""},
        {"10,20,.5,6;", {{10, 20}}, ""},
        {"10,20,,30,40;", {{10, 20}}, ""},
        {"10,20,\xb3,40;", {{10, 20}}, ""},
        {"10,20,PD", {{10, 20}}, "", lines({{10, 20}})},
        {"10,20, \t\r\n\0 30,40;"s, {{10, 20}, {30, 40}}, ""},
        // A space separates values; around a comma it changes nothing.
        {"10 20;", {{10, 20}}, ""},
        {"10, 20;", {{10, 20}}, ""},
        {"10 ,20;", {{10, 20}}, ""},
        {"10 , 20;", {{10, 20}}, ""},
        {"  10  20  30  40 ;", {{10, 20}, {30, 40}}, ""},
        {"10 -5;", {{10, -5}}, ""},
        {"10 +5;", {{10, 5}}, ""},
        {"10 .5;", {{10, 0}}, ""},
        {"10,20 ;30,40;", {{10, 20}, {30, 40}}, ""},
        {"10,20 \r\n30,40;", {{10, 20}, {30, 40}}, ""},
        {"10 \t5,7;", {{10, 7}}, ""},  // a tab after spaces is appended: "10\t5"
        {"10,20 PD", {{10, 20}}, "", lines({{10, 20}})},
        // 64 characters fit; the 65th is reported, dropped, and what follows
        // it is the next token.
        {digits(62) + "12,3;", {{12, 3}}, ""},
        {digits(63) + "5" + "9" + "7;", {{5, 7}}, long_msg},
        {"-" + digits(62) + "5" + "9" + "7;", {{-5, 7}}, long_msg},  // the sign is one of the 64
        {"1," + digits(63) + "2" + "34,5;", {{1, 2}, {4, 5}}, long_msg},
        // Every character of a token counts, not its digits alone; one that
        // is not appended (a letter, a space) is never the 65th.
        {"5." + digits(62) + ",7;", {{5, 7}}, ""},
        {"5." + digits(63) + ",7,8;", {{5, 0}, {7, 8}}, long_msg + empty},
        {"1," + digits(63) + "7PD", {{1, 7}}, "", lines({{1, 7}})},
        {digits(63) + "7 8;", {{7, 8}}, ""},
        // 65 digits: the one character too many is the last.
        {digits(64, '1') + "2,5;PU;",
         {{29127, 0}, {5, 0}},
         long_msg + empty + empty,
         lines({BREAK})},
        // A tab enters a token, so the space behind it ends the token where
        // a digit follows: the y token is a tab, worth 0, and 20 the next x.
        {"10,\t 20;PU;", {{10, 0}, {20, 0}}, empty_msg, lines({BREAK})},
        // A NUL after spaces ends the token as it does anywhere.
        {"10 \0,20;PU;"s, {{10, 0}, {20, 0}}, empty + empty, lines({BREAK})},
        // The 65th character, after spaces inside the token, is reported
        // and dropped; the token is the 64 digits before the spaces.
        {digits(64, '1') + " #5,7;PU;", {{29127, 5}, {7, 0}}, long_msg + empty, lines({BREAK})},
        // A letter behind spaces ends the token and begins the next instruction.
        {"1,2 PU3,4;PD;", {{1, 2}}, "", lines({BREAK, {3, 4}})},
        // The widest pairs read in one look at their bytes, and the first
        // that are read token by token: 7 characters a token, 8 digits
        // before a fraction, signs, spaces and CR LF between pairs.
        {"1234567,7654321;", {{-10617, -13391}}, ""},
        {"-1234567,-7654321;", {{10617, 13391}}, ""},
        {"1234567,-123456;", {{-10617, 7616}}, ""},
        {"5,-1234567;", {{5, 10617}}, ""},
        {"12345678,1;", {{24910, 1}}, ""},
        {"12345678.25,-1234567;", {{24910, 10617}}, ""},
        {"123456789.5,1;", {{-13035, 1}}, ""},
        {"1.5,-2.5 3,4;", {{1, -2}, {3, 4}}, ""},
        {"-7,8 -9,10 11 12;", {{-7, 8}, {-9, 10}, {11, 12}}, ""},
        {"1,2\r\n3,4\r\n;", {{1, 2}, {3, 4}}, ""},
        {"1.,2.;", {{1, 2}}, ""},
        {"1.2.3,4;", {{1, 4}}, ""},
        // End of input inside a token: the open pair is never used.
        {"10,20", {}, ""},
        {"10,20;30", {{10, 20}}, ""},
        {"10,20 ", {}, ""},
    };
    // In a drawing, a PD's list is read in place: from its start, and behind
    // a run of pairs, as long lists are read; with and without blanks behind
    // it for the widest look ahead (blanks at the end of the input end no
    // token).
    const std::string lead = repeat("1,2,", 4);
    const pairs lead_pairs(4, {1, 2});
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.input));
        expect_pair_list(c.input, c.expected, c.messages);
        for (bool behind_pairs : {false, true}) {
            pairs drawn = behind_pairs ? lead_pairs : pairs{};
            drawn.insert(drawn.end(), c.expected.begin(), c.expected.end());
            for (const std::size_t blanks : {std::size_t{0}, std::size_t{64}}) {
                const std::string drawing = std::string(in_place) + "PD" +
                                            (behind_pairs ? lead : "") + c.input +
                                            std::string(blanks, ' ');
                EXPECT_EQ(conversion_problem(drawing, vertex_lines(drawn) + c.after, c.messages),
                          "")
                    << ::testing::PrintToString(drawing);
            }
        }
    }
}

// The end of the input cuts a list anywhere: a pair whose token is still
// open there is never used. Blanks behind the cut change nothing, since a
// space neither ends a token nor enters one.
TEST(Parameters, APairOpenAtTheEndOfInputIsNeverUsed)
{
    const struct {
        std::string input;
        pairs drawn;
    } cases[] = {
        {"", {}},
        {"1", {}},
        {"10", {}},
        {"10,", {}},
        {"10,2", {}},
        {"10,20", {}},
        {"10,20,", {{10, 20}}},
        {"10,20,-", {{10, 20}}},
        {"10,20,-3", {{10, 20}}},
        {"10,20,-30", {{10, 20}}},
        {"10,20,-30,", {{10, 20}}},
        {"10,20,-30,4", {{10, 20}}},
        {"10,20,-30,40", {{10, 20}}},
        {"10,20,-30,40;", {{10, 20}, {-30, 40}}},
        // A carriage return or a tab enters the last token; a line feed, a
        // NUL or a letter ends it.
        {"10,20\r", {}},
        {"10,20\t", {}},
        {"10,20\n", {{10, 20}}},
        {"10,20\0"s, {{10, 20}}},
        {"10,20P", {{10, 20}}},
        {"1,2,1,2" + std::string(60, ' '), {{1, 2}}},
    };
    for (const auto& c : cases) {
        for (std::size_t blanks = 0; blanks <= 70; ++blanks) {
            const std::string input = c.input + std::string(blanks, ' ');
            SCOPED_TRACE(::testing::PrintToString(input));
            expect_pair_list(input, c.drawn, "");
            EXPECT_EQ(
                conversion_problem(std::string(in_place) + "PD" + input, vertex_lines(c.drawn)),
                "");
        }
    }
}

// Whole drawings whose pairs the one look at a pair or a token must turn
// down: a letter where a token of the pair ends, a fraction or a token that
// runs beyond the bytes looked at, and a token character after the spaces
// between two pairs. Where a look takes them, reading a byte per read
// differs.
TEST(Parameters, PairsTheOneLookTurnsDownReadAsTheirTokens)
{
    const std::string empty(empty_msg);
    const drawing_case cases[] = {
        {"PA;PD10P5;PU;", lines({{0, 0}, {10, 0}, BREAK}), empty},
        {"PA;PD1.5,2." + digits(26) + "x,7,8;", lines({{0, 0}, {1, 2}}), ""},
        {"PA;PD-5." + digits(61) + "9,7;PU;", lines({{0, 0}, {-5, 0}, {7, 0}, BREAK}),
         long_msg + empty + empty},
        {"PA;PD1,2 #3,4;PU;", lines({{0, 0}, {1, 2}, {4, 0}, BREAK}), empty},
        {"PA;PD1x-5,7;PU;", lines({{0, 0}, {1, 0}, BREAK}), empty},
        // A letter ends a fraction that the masks of a window pass over.
        {"PA;PD1,2.0000000000z;3,4;", lines({{0, 0}, {1, 2}}), ""},
        // A second token whose 8 digits end at the 32nd byte, a fraction
        // behind them: the look stops there, and never reads on to take a
        // comma far behind it as the token's end.
        {"PA;PD1." + digits(21) + ",12345678.5,7,8;" + std::string(58, ' ') + ",PU;",
         lines({{0, 0}, {1, 24910}, {7, 8}, BREAK}), ""},
        // A lone CR after a pair's second token enters that token, digits
        // behind it too, as a CR LF would not: it is no line end.
        {"IN;PD;PA10,20\r05,40;", lines({{0, 0}, {10, 20}}), ""},
        {"IN;PD;PA10,20\r0,40;PA5,5\r7,8;", lines({{0, 0}, {10, 20}, {40, 0}, {5, 5}}), empty},
    };
    expect_drawings(cases);
}

// Long drawings take their common pairs and pen instructions straight out
// of the input block. What that gives must be what reading token by token
// gives, which a source serving one byte per read forces, and what any
// other reading gives.
TEST(Parameters, PairsTakenInPlaceReadAsTokenByToken)
{
    const drawing_case cases[] = {
        {"PD1,2,-3,-4,32767,-32768;", lines({{0, 0}, {1, 2}, {-3, -4}, {32767, -32768}, BREAK}),
         ""},
        // Seven digits are taken in place, eight the long way; both wrap.
        {"PD1234567,-1234567;", lines({{0, 0}, {-10617, 10617}, BREAK}), ""},
        {"PD12345678,1;", lines({{0, 0}, {24910, 1}, BREAK}), ""},
        {"PD007,-0,40000,65536;", lines({{0, 0}, {7, 0}, {-25536, 0}, BREAK}), ""},
        // Every byte that ends a pair: ':' '\n' ETX NUL are consumed, a
        // letter starts the next instruction.
        {"PD1,2:3,4\n5,6\x03"
         "7,8\0"
         "9,10PU;"s,
         lines({{0, 0}, {1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, BREAK}), ""},
        // Lists that go on after a terminator or blanks, or end in a letter.
        {"PD1,2;3,4;\r\n5,6;PU7,8PD;",
         lines({{0, 0}, {1, 2}, {3, 4}, {5, 6}, BREAK, {7, 8}, {7, 8}, BREAK}), ""},
        // What is not a plain pair takes the long way, from where it starts.
        {"PD1,2 3,4;", lines({{0, 0}, {1, 2}, {3, 4}, BREAK}), ""},
        // A blank does not end a pair: the terminator behind it is part of
        // the token, so the list goes on.
        {"PD10,20 ;30,40;", lines({{0, 0}, {10, 20}, {30, 40}, BREAK}), ""},
        {"PD1.5,2,3,4.5;", lines({{0, 0}, {1, 2}, {3, 4}, BREAK}), ""},
        {"PD1,2,,3,4;", lines({{0, 0}, {1, 2}, BREAK}), ""},
        {"PD1,2,3", lines({{0, 0}, {1, 2}, {3, 0}, BREAK}), empty_msg},
        {"PD+1,2;", lines({{0, 0}, {0, 0}, BREAK}), ""},
        // Labels are sought in place too: up to ETX, or past 256 characters
        // without one, to the next terminator.
        {"PD1,2;LBPD3,4;\x03PD5,6;", lines({{0, 0}, {1, 2}, {1, 2}, {5, 6}, BREAK}), ""},
        {"PD1,2;LB" + std::string(256, 'x') + "PD3,4;PD5,6;",
         lines({{0, 0}, {1, 2}, {1, 2}, {5, 6}, BREAK}), ""},
        // Relative moves, absolute ones, and moves with the pen up.
        {"PR-5,5,7,-7;PD;PR1,1,-1,-1;PA9,9;PU3,3;PA4,4;",
         lines({{2, -2}, {3, -1}, {2, -2}, {9, 9}, BREAK}), ""},
    };
    // Enough blanks behind each case for the widest look ahead, then a PU to
    // end the stroke; a drawing of all cases in a row, once more.
    const std::string tail = "\r\n" + std::string(80, ' ') + "PU;";
    std::string all;
    for (const auto& c : cases) {
        const pieces_result r = convert_in_pieces("IN;PA0,0;" + c.input + tail);
        EXPECT_EQ(r.whole.output, c.output) << '"' << c.input << '"';
        EXPECT_EQ(r.whole.messages, c.messages) << '"' << c.input << '"';
        EXPECT_EQ(r.problem, "") << '"' << c.input << '"';
        all += c.input + tail;
    }
    EXPECT_EQ(convert_in_pieces(all).problem, "");
}

}  // namespace
}  // namespace polyxy::testing
