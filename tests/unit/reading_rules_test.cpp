// The reading rules that exist in a second form for speed agree with their
// plain form on every input: byte classes, mnemonic codes, where a skipped
// instruction ends, digit runs and their values.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "hpgl_input.h"
#include "hpgl_rules.h"
#include "hpgl_simd.h"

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

TEST(ReadingRules, ListClassesFollowTheListRulesOnEveryByte)
{
    for (int b = 0; b < 256; ++b) {
        const auto c = static_cast<char>(b);
        list_class expected = LIST_ENDS;
        if (b == 0) {
            expected = LIST_NUL;
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            expected = LIST_BLANK;  // a line feed is a blank before it is a terminator
        } else if ((c >= '0' && c <= '9') || c == '-') {
            expected = LIST_PARAMETER;
        } else if (c == ';' || c == ':' || c == ETX) {
            expected = LIST_TERMINATOR;
        }
        EXPECT_EQ(list_class_of(static_cast<unsigned char>(b)), expected) << "byte " << b;
    }
}

TEST(ReadingRules, TheMnemonicTableIsTheMnemonicCodeOfEveryTwoBytes)
{
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            const unsigned char text[2] = {static_cast<unsigned char>(first),
                                           static_cast<unsigned char>(second)};
            const bool letter = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
            const int expected = !letter || is_blank(text[1])
                                     ? -1
                                     : hash(std::string{fold_to_upper(static_cast<char>(first)),
                                                        fold_to_upper(static_cast<char>(second))}
                                                .c_str());
            ASSERT_EQ(mnemonic_at(text), expected) << "bytes " << first << " and " << second;
        }
    }
}

// The 8 bytes of `text`, NUL-padded, as the word readers see them.
std::uint64_t word_of(const std::string& text)
{
    unsigned char bytes[8] = {};
    for (std::size_t i = 0; i < text.size() && i < sizeof bytes; ++i) {
        bytes[i] = static_cast<unsigned char>(text[i]);
    }
    return text_word(bytes);
}

TEST(ReadingRules, DigitRunsAreFoundAlikeByWordsAndVectorsOnEveryByte)
{
    for (int b = 0; b < 256; ++b) {
        const bool digit = is_digit(static_cast<char>(b));
        // A digit, then the byte: the run is one digit longer where it is one.
        const std::string text = {'7', static_cast<char>(b), 'x'};
        EXPECT_EQ(digit_run_length(digit_values(word_of(text))), digit ? 2U : 1U) << "byte " << b;
#if POLYXY_SIMD
        unsigned char window[16];
        std::memset(window, b, sizeof window);
        const window_classes classes = classify_window<1>(window);
        EXPECT_EQ(classes.digits, digit ? 0xFFFFU : 0U) << "byte " << b;
        EXPECT_EQ(classes.minus, b == '-' ? 0xFFFFU : 0U) << "byte " << b;
#endif
    }
}

// What the token reader makes of a run of digits: its value wrapped to 16 bits.
std::int16_t plain_value(const std::string& digits, bool negative)
{
    std::uint32_t magnitude = 0;
    for (const char d : digits) {
        magnitude = magnitude * 10U + static_cast<std::uint32_t>(d - '0');
    }
    return static_cast<std::int16_t>(
        static_cast<std::uint16_t>(negative ? 0U - magnitude : magnitude));
}

TEST(ReadingRules, SkippedInstructionsEndAtTheSameBytesByVectorOnEveryByte)
{
    for (int b = 0; b < 256; ++b) {
        const bool ends = ends_skipped_instruction(static_cast<unsigned char>(b));
        EXPECT_EQ(ends, b == ';' || b == ':' || b == ETX) << "byte " << b;
#if POLYXY_SIMD
        // The byte at each place of three looks of 16 bytes, the last one
        // past the end, where it must not count.
        for (std::size_t at = 0; at < 48; ++at) {
            unsigned char text[64];
            std::memset(text, 'x', sizeof text);
            text[at] = static_cast<unsigned char>(b);
            const unsigned char* const end = text + 40;
            const unsigned char* const expected = ends && at < 40 ? text + at : end;
            EXPECT_EQ(skipped_instruction_end(text, end), expected) << "byte " << b << " at " << at;
        }
#endif
    }
}

TEST(ReadingRules, DigitsBecomeTheSameValueByWordAndSideBySide)
{
    const char* const runs[] = {"0",      "7",       "10",       "999",      "4096",
                                "32767",  "32768",   "65535",    "65536",    "99999",
                                "100000", "1234567", "9999999",  "0000001",  "12345678",
                                "40000",  "25536",   "00032768", "99999999", "05"};
    for (const std::string run : runs) {
        const auto length = static_cast<unsigned>(run.size());
        for (const bool negative : {false, true}) {
            const std::int16_t expected = plain_value(run, negative);
            const std::uint64_t values = digit_values(word_of(run));
            EXPECT_EQ(wrap_to_16_bits(digits_value(values, length), negative), expected)
                << (negative ? "-" : "") << run;
#if POLYXY_SIMD
            if (length <= 7) {
                // Each number as the 8 bytes that end with it: what stands
                // before it, digits among it, must not count.
                const auto ending_with = [](const std::string& digits) {
                    return word_of(("98765432" + digits).substr(digits.size()));
                };
                std::int16_t x = 0;
                std::int16_t y = 0;
                two_plain_numbers(ending_with(run), length, negative ? 1U : 0U, ending_with("42"),
                                  2, 1, x, y);
                EXPECT_EQ(x, expected) << (negative ? "-" : "") << run;
                EXPECT_EQ(y, -42) << run;
                two_plain_numbers(ending_with("42"), 2, 0, ending_with(run), length,
                                  negative ? 1U : 0U, x, y);
                EXPECT_EQ(x, 42) << run;
                EXPECT_EQ(y, expected) << (negative ? "-" : "") << run;
            }
#endif
        }
    }
}

}  // namespace
}  // namespace polyxy::testing
