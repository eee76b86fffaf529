// The reading rules of single bytes, on every byte: the token classes and
// the classes that blocks are sorted into, in every form this build has;
// the form chosen for what a processor has; and the number each token's
// text gives, however it is read.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "build_options.h"
#include "byte_classes.h"
#include "hpgl_rules.h"
#include "support.h"

namespace polyxy::testing {
namespace {

using namespace std::string_literals;

// The bytes that some rule names, and what each is; every other byte goes
// into a token and is of no other class.
struct byte_group {
    std::string bytes;
    token_class token;
    unsigned classes;  // block_class bits
};

TEST(ReadingRules, EveryByteIsOfTheClassesItsRulesGiveIt)
{
    const byte_group groups[] = {
        {"\0"s, TOKEN_END, CLASS_BLANK},
        {"\t\r", TOKEN_PART, CLASS_BLANK | CLASS_PART},
        // A line feed ends a token, but is a blank where an instruction is skipped.
        {"\n", TOKEN_END, CLASS_BLANK | CLASS_TERMINATOR},
        {" ", TOKEN_SPACE, CLASS_BLANK},
        {";:", TOKEN_END, CLASS_STOP | CLASS_TERMINATOR},
        {"\x03", TOKEN_END, CLASS_STOP | CLASS_ETX | CLASS_TERMINATOR},
        {",", TOKEN_END, 0},
        {"0123456789-", TOKEN_PART, CLASS_PART | CLASS_PARAMETER},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", TOKEN_LETTER, 0},
    };
    std::array<const byte_group*, 256> group_of{};
    for (const byte_group& group : groups) {
        for (const char c : group.bytes) {
            ASSERT_EQ(group_of[static_cast<unsigned char>(c)], nullptr)
                << "listed twice: " << int{c};
            group_of[static_cast<unsigned char>(c)] = &group;
        }
    }
    // Among the rest: '+' and '.', ETB, the bytes beside the letters, and
    // the letters with the top bit set.
    const byte_group rest{"", TOKEN_PART, CLASS_PART};
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        const byte_group& group = group_of[byte] != nullptr ? *group_of[byte] : rest;
        EXPECT_EQ(class_of(byte), group.token) << "byte " << b;
        EXPECT_EQ(is_blank(byte), (group.classes & CLASS_BLANK) != 0) << "byte " << b;
        for (const block_class kind :
             {CLASS_BLANK, CLASS_PART, CLASS_STOP, CLASS_ETX, CLASS_TERMINATOR, CLASS_PARAMETER}) {
            EXPECT_EQ(in_class(byte, kind), (group.classes & kind) != 0)
                << "byte " << b << ", class " << int{kind};
        }
    }
}

// Bit `at` of each mask says what the table says of `byte`.
std::string disagreement(const class_masks& masks, unsigned at, unsigned char byte)
{
    const auto bit = [at](std::uint64_t mask) { return ((mask >> at) & 1U) != 0; };
    std::string problem;
    if (bit(masks.blank) != in_class(byte, CLASS_BLANK))
        problem += " blank";
    if (bit(masks.part) != in_class(byte, CLASS_PART))
        problem += " part";
    if (bit(masks.stop) != in_class(byte, CLASS_STOP))
        problem += " stop";
    if (bit(masks.etx) != in_class(byte, CLASS_ETX))
        problem += " etx";
    return problem;
}

// Every byte at every place of a window, among bytes of each other class,
// so that no form can get a place right by its neighbours.
TEST(ReadingRules, EveryFormSortsEveryByteAtEveryPlaceAsTheTableDoes)
{
    const unsigned char neighbours[] = {'5', ' ', ';', 'x', ETX, 0x80};
    for (const classifier_form& form : classifier_forms()) {
        if (!form.runs_here()) {
            continue;
        }
        for (const unsigned char neighbour : neighbours) {
            unsigned char window[64];
            std::memset(window, neighbour, sizeof window);
            const class_masks around = form.classify(window);
            for (unsigned at = 0; at < 64; ++at) {
                ASSERT_EQ(disagreement(around, at, neighbour), "")
                    << form.name << ": byte " << int{neighbour} << " at " << at;
            }
            for (int b = 0; b < 256; ++b) {
                for (unsigned at = 0; at < 64; ++at) {
                    window[at] = static_cast<unsigned char>(b);
                    const class_masks masks = form.classify(window);
                    window[at] = neighbour;
                    ASSERT_EQ(disagreement(masks, at, static_cast<unsigned char>(b)), "")
                        << form.name << ": byte " << b << " at " << at << " among "
                        << int{neighbour};
                    const unsigned other = (at + 1) % 64;
                    ASSERT_EQ(disagreement(masks, other, neighbour), "")
                        << form.name << ": byte " << int{neighbour} << " at " << other << " beside "
                        << b << " at " << at;
                }
            }
        }
    }
}

// The digit mask of a pair's look: every byte at every place among digits,
// and among the other bytes a pair holds (a comma, a '-', a space, a
// point). Without vectors the mask holds only up to the first byte of 0x80
// or more, which the pair look never reads past.
TEST(ReadingRules, TheDigitMaskOfSixteenBytesMarksEveryByteButTheDigits)
{
    const unsigned char neighbours[] = {'0', '9', ',', '-', ' ', '.'};
    for (const unsigned char neighbour : neighbours) {
        const unsigned neighbour_bit = neighbour >= '0' && neighbour <= '9' ? 0U : 1U;
        unsigned char look[32];
        std::memset(look, neighbour, sizeof look);
        for (int b = 0; b < 256; ++b) {
            for (unsigned at = 0; at < 16; ++at) {
                look[at] = static_cast<unsigned char>(b);
                const unsigned mask = non_digits_of_16(look);
                look[at] = neighbour;
                const unsigned expected_bit = b >= '0' && b <= '9' ? 0U : 1U;
                ASSERT_EQ((mask >> at) & 1U, expected_bit) << "byte " << b << " at " << at;
                // The places after a byte of 0x80 or more are left open.
                const unsigned checked = b >= 0x80 && POLYXY_SIMD == 0 ? at + 1 : 16;
                for (unsigned other = 0; other < checked; ++other) {
                    if (other != at) {
                        ASSERT_EQ((mask >> other) & 1U, neighbour_bit)
                            << "byte " << int{neighbour} << " at " << other << " beside " << b
                            << " at " << at;
                    }
                }
                ASSERT_EQ(mask >> 16, 0U);
            }
        }
    }
}

// A build without the vector forms chooses the plain one on every processor.
TEST(ReadingRules, TheWidestFormAProcessorRunsIsChosenAndAnyCanBeForced)
{
    const struct {
        processor_features has;
        std::string_view form;
    } cases[] = {
        {{}, "plain"},
        {{.sse2 = true}, "sse2"},
        {{.sse2 = true, .avx2 = true}, "avx2"},
        {{.sse2 = true, .avx2 = true, .avx512bw = true}, "avx512bw"},
        // Each vector form needs its own feature alone.
        {{.sse2 = true, .avx512bw = true}, "avx512bw"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(form_for(c.has), POLYXY_SIMD ? c.form : "plain") << c.form;
    }
    EXPECT_EQ(form_chosen_first, form_for(features_here()));
    EXPECT_EQ(classifier_forms().front().name, "plain");
    const std::string before(classifier_in_use());
    for (const classifier_form& form : classifier_forms()) {
        EXPECT_EQ(use_classifier(form.name), form.runs_here()) << form.name;
        if (form.runs_here()) {
            EXPECT_EQ(classifier_in_use(), form.name);
        }
    }
    EXPECT_FALSE(use_classifier("neon"));
    ASSERT_TRUE(use_classifier(before));
}

struct token_case {
    std::string text;
    int value;
};

// The number of each text, read as the y token of a PU: by request and in
// place, whole and in pieces. Spaces before it, which never enter the
// token, put the ends of short pieces at every place of its text.
TEST(ReadingRules, ATokensTextGivesTheNumberItBeginsWith)
{
    const token_case cases[] = {
        {"0", 0},
        {"7", 7},
        {"-0", 0},
        {"-", 0},
        {"+5", 5},
        {"12.7", 12},
        {"-3.9", -3},
        {"32767", 32767},
        {"32768", -32768},
        {"65535", -1},
        {"65536", 0},
        {"40000", -25536},
        {"-40000", 25536},
        // 1234567 = 18 * 65536 + 54919; 12345678 = 188 * 65536 + 24910;
        // 123456789 = 1883 * 65536 + 52501.
        {"1234567", -10617},
        {"12345678", 24910},
        {"-12345678", -24910},
        {"123456789", -13035},
        {"-123456789", 13035},
        // 2^16 divides 10^16: only the last 16 digits count, and a run of
        // nines is -1.
        {"99999999999999999999", -1},
        {"-99999999999999999999", 1},
        {"-1234567890123456789012345678901234567890", -2770},  // 5678901234567890 % 65536
        // 64 characters, the most a token holds, the sign among them.
        {"-" + repeat("9", 63), 1},
        {"+" + repeat("9", 63), -1},
        {"-" + repeat("0", 58) + "40000", 25536},
        {"+" + repeat("0", 55) + "12345678", 24910},
        {"0000000000000000012", 12},
        // Tabs before the sign are passed over; after it, the number ends.
        {"\t\t-12", -12},
        {"\t+\t5", 0},
        {"5-5", 5},
        {"--5", 0},
        {"1\r", 1},
        {"#5", 0},
    };
    for (const token_case& c : cases) {
        for (std::size_t spaces = 0; spaces < 8; ++spaces) {
            const std::string input = "PU0," + std::string(spaces, ' ') + c.text + ";PD;";
            EXPECT_EQ(counted_and_in_place_problem(input, vertex(0, c.value)), "")
                << ::testing::PrintToString(input);
        }
    }
}

}  // namespace
}  // namespace polyxy::testing
