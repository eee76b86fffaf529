// Parameter lists: where tokens end, what they are worth, and what is reported.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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

std::string digits(int count, char digit = '0')
{
    return std::string(static_cast<std::size_t>(count), digit);
}

TEST(Parameters, PairListsTokensAndValues)
{
    const list_case cases[] = {
        {"10,20;", {{10, 20}}, ""},
        {"10,20PD", {{10, 20}}, ""},
        {"10,20\r\nPD", {{10, 20}}, ""},  // the CR is part of the token
        {"10,20,30;PD", {{10, 20}, {30, 0}}, empty_msg},
        {"10,20,30;\r\nPD", {{10, 20}, {30, 0}}, ""},  // the CR is the y token
        {"10,20;30,40;PD", {{10, 20}, {30, 40}}, ""},
        {"10,20;\r\n30,40;PD", {{10, 20}, {30, 40}}, ""},
        {"10,20;;30,40;", {{10, 20}}, ""},
        {"10\n20\n30\n40\nPD", {{10, 20}, {30, 40}}, ""},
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
        {"10,20 PD", {{10, 20}}, ""},
        // 64 characters fit; the 65th is reported, dropped, and what follows
        // it is the next token.
        {digits(62) + "12,3;", {{12, 3}}, ""},
        {digits(63) + "5" + "9" + "7;", {{5, 7}}, long_msg},
        {"1," + digits(63) + "2" + "34,5;", {{1, 2}, {4, 5}}, long_msg},
        // End of input inside a token: the open pair is never used.
        {"10,20", {}, ""},
        {"10,20;30", {{10, 20}}, ""},
        {"10,20 ", {}, ""},
    };
    for (const auto& c : cases) {
        for (bool counting : {true, false}) {
            const auto [read, messages] = read_pair_list(c.input, counting);
            EXPECT_EQ(read, c.expected) << '"' << c.input << "\" counting " << counting;
            EXPECT_EQ(messages, c.messages) << '"' << c.input << "\" counting " << counting;
        }
    }
}

}  // namespace
}  // namespace polyxy::testing
