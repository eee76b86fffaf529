// The reading rules of single bytes, on every byte: the token classes, the
// classes that blocks are sorted into, in every form this build has, and
// the number a token's text begins with, however it is cut into pieces.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "byte_classes.h"
#include "hpgl_rules.h"
#include "support.h"

namespace polyxy::testing {
namespace {

TEST(ReadingRules, TokenClassesFollowTheCharacterClassesOnEveryByte)
{
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<char>(b);
        token_class expected = TOKEN_PART;
        if (b == 0 || c == ',' || c == ';' || c == '\n' || c == ':' || c == ETX) {
            expected = TOKEN_END;
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            expected = TOKEN_LETTER;
        } else if (c == ' ') {
            expected = TOKEN_SPACE;
        }
        EXPECT_EQ(class_of(static_cast<unsigned char>(b)), expected) << "byte " << b;
        const bool blank = b == 0 || c == ' ' || c == '\t' || c == '\n' || c == '\r';
        EXPECT_EQ(is_blank(static_cast<unsigned char>(b)), blank) << "byte " << b;
    }
}

TEST(ReadingRules, BlockClassesFollowTheByteRulesOnEveryByte)
{
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<unsigned char>(b);
        const bool blank = b == 0 || b == ' ' || b == '\t' || b == '\n' || b == '\r';
        const bool letter = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
        const bool part = !(b == 0 || b == ',' || b == ';' || b == '\n' || b == ':' || b == ETX ||
                            b == ' ' || letter);
        EXPECT_EQ(in_class(c, CLASS_BLANK), blank) << "byte " << b;
        EXPECT_EQ(in_class(c, CLASS_PART), part) << "byte " << b;
        // A line feed ends a token, but is a blank where an instruction is skipped.
        EXPECT_EQ(in_class(c, CLASS_STOP), b == ';' || b == ':' || b == ETX) << "byte " << b;
        EXPECT_EQ(in_class(c, CLASS_ETX), b == ETX) << "byte " << b;
        EXPECT_EQ(in_class(c, CLASS_TERMINATOR), b == ';' || b == '\n' || b == ':' || b == ETX)
            << "byte " << b;
        EXPECT_EQ(in_class(c, CLASS_PARAMETER), (b >= '0' && b <= '9') || b == '-') << "byte " << b;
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

TEST(ReadingRules, TheWidestFormThatRunsHereIsChosenAndAnyCanBeForced)
{
    std::string widest;
    for (const classifier_form& form : classifier_forms()) {
        if (form.runs_here()) {
            widest = form.name;
        }
    }
    EXPECT_EQ(classifier_forms().front().name, "plain");
    EXPECT_EQ(form_chosen_first, widest);
    const std::string before(classifier_in_use());
    ASSERT_TRUE(use_classifier(widest));
    EXPECT_EQ(classifier_in_use(), widest);
    for (const classifier_form& form : classifier_forms()) {
        EXPECT_EQ(use_classifier(form.name), form.runs_here()) << form.name;
    }
    EXPECT_FALSE(use_classifier("neon"));
    ASSERT_TRUE(use_classifier(before));
}

// The number of a token's text as written: blanks and tabs, a sign, digits.
std::int16_t plain_number(const std::string& text)
{
    std::size_t at = text.find_first_not_of(" \t");
    if (at == std::string::npos) {
        return 0;
    }
    const bool negative = text[at] == '-';
    at += (text[at] == '-' || text[at] == '+') ? 1U : 0U;
    std::uint32_t magnitude = 0;
    for (; at < text.size() && is_digit(text[at]); ++at) {
        magnitude = magnitude * 10U + static_cast<std::uint32_t>(text[at] - '0');
    }
    return static_cast<std::int16_t>(
        static_cast<std::uint16_t>(negative ? 0U - magnitude : magnitude));
}

// Each text fed whole and in every cut into two pieces and into single
// bytes, each piece with bytes behind it that would go on with the number.
TEST(ReadingRules, ATokensNumberIsTheSameHoweverItsTextIsCut)
{
    const std::string texts[] = {
        "0",
        "7",
        "-0",
        "-",
        "+5",
        "12.7",
        "-3.9",
        "32767",
        "32768",
        "65535",
        "65536",
        "40000",
        "-40000",
        "1234567",
        "12345678",
        "123456789",
        "\t\t-12",
        "\t+\t5",
        "5-5",
        "--5",
        "1\r",
        "0000000000000000012",
        "x5",
        "99999999999999999999",
        "-1234567890123456789012345678901234567890",
    };
    for (const std::string& text : texts) {
        const std::int16_t expected = plain_number(text);
        const auto fed = [&](const std::vector<std::size_t>& cuts) {
            token_number number;
            std::size_t from = 0;
            for (const std::size_t to : cuts) {
                // Behind the piece, digits that are not the text's.
                std::string piece = text.substr(from, to - from) + "99999999";
                number.append(reinterpret_cast<const unsigned char*>(piece.data()), to - from);
                from = to;
            }
            return number.value();
        };
        EXPECT_EQ(fed({text.size()}), expected) << text;
        std::vector<std::size_t> bytes;
        for (std::size_t cut = 1; cut <= text.size(); ++cut) {
            bytes.push_back(cut);
            EXPECT_EQ(fed({cut, text.size()}), expected) << text << " cut at " << cut;
        }
        EXPECT_EQ(fed(bytes), expected) << text << " a byte at a time";
    }
}

}  // namespace
}  // namespace polyxy::testing
