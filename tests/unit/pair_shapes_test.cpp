// Pair lists made of the shapes a pair can take, drawn from a fixed seed:
// each is read by request, whole out of the block, and one byte per read.
// Whole, the reader takes what it can in one look at a pair or a token; one
// byte per read, no look ever sees enough bytes; by request, every byte is
// asked for alone. A look that takes what it should have turned down reads
// differently from the other two, on whichever shape it mistakes.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "support.h"

namespace polyxy::testing {
namespace {

using namespace std::string_view_literals;

// Draws the pieces of a pair list from a seed.
class pair_shapes {
public:
    explicit pair_shapes(std::uint64_t seed) : state_(seed) {}

    // A PD list of 1 to 8 pairs, then a PU: read by request where it starts
    // the drawing, since PD is its first plot instruction.
    std::string list()
    {
        std::string text = "PD";
        for (std::size_t pairs = 1 + below(8); pairs > 0; --pairs) {
            text += token();
            text += pick(between_tokens);
            text += token();
            text += pick(after_pair);
        }
        return text + ";PU;";
    }

private:
    // Mostly the short tokens that one look takes; now and then one around
    // the lengths where a look gives up (7 and 8 digits, the 16 and 32
    // bytes it sees) or a token reaches its 64 characters.
    std::string token()
    {
        static constexpr std::array<std::size_t, 18> lengths = {1, 1, 2,  3,  4,  5,  6,  7,  8,
                                                                0, 9, 15, 16, 17, 31, 32, 33, 64};
        std::string text(pick(signs));
        text += digits(lengths[below(below(2) == 0 ? 9 : lengths.size())]);
        if (below(4) == 0) {
            static constexpr std::array<std::size_t, 9> fractions = {0, 1, 2, 7, 8, 10, 26, 32, 61};
            text += '.';
            text += digits(fractions[below(fractions.size())]);
        }
        if (below(6) == 0) {
            text += pick(token_characters);
        }
        return text;
    }

    std::string digits(std::size_t count)
    {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            text += static_cast<char>('0' + below(10));
        }
        return text;
    }

    template <std::size_t N> std::string_view pick(const std::array<std::string_view, N>& pieces)
    {
        return pieces[below(N)];
    }

    std::size_t below(std::size_t n) { return static_cast<std::size_t>(splitmix64(state_) % n); }

    static constexpr std::array signs = {""sv, ""sv, ""sv, ""sv, "-"sv, "-"sv, "+"sv};
    // Characters that go into a token, and letters and spaces, which end it.
    static constexpr std::array token_characters = {"#"sv,  "x"sv,  "z"sv, "P"sv, "*"sv,
                                                    "\r"sv, "\t"sv, " "sv, "."sv, "\""sv};
    static constexpr std::array between_tokens = {
        ","sv,    ","sv,  ","sv,    " "sv, ", "sv, " ,"sv, "  "sv,  ";"sv, "\n"sv,
        "\r\n"sv, "\0"sv, "\x03"sv, ":"sv, " #"sv, "x"sv,  " \0"sv, ",,"sv};
    // A lone CR, before the next pair's digits, is no line end as CR LF is.
    static constexpr std::array after_pair = {
        ","sv,     ","sv,  ","sv,  ";"sv,  " "sv,  "\r\n"sv, ",\r\n"sv, ";\r\n"sv,
        " \r\n"sv, " ;"sv, "\n"sv, ", "sv, " #"sv, "P"sv,    ";;"sv,    "\r"sv};

    std::uint64_t state_;
};

TEST(PairShapes, ByRequestWholeAndByteByByteReadAlike)
{
    pair_shapes shapes(29);
    for (int drawing = 0; drawing < 20000; ++drawing) {
        const std::string list = shapes.list();
        const std::string in_block = std::string(in_place) + list;
        const run_result by_request = convert_text(list);
        const run_result whole = convert_text(in_block);
        const run_result byte_by_byte = convert_text(in_block, 1);
        SCOPED_TRACE(::testing::PrintToString(list));
        EXPECT_EQ(difference(by_request, whole), "") << "whole, against by request";
        EXPECT_EQ(difference(by_request, byte_by_byte), "")
            << "a byte per read, against by request";
    }
}

}  // namespace
}  // namespace polyxy::testing
