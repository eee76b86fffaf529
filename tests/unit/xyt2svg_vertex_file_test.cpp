// xyt2svg's reading of vertex files: numbers as strtod reads them, the forms
// of table that other programs write, and lines cut anywhere between the
// pieces they come in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vertex_file.h"

namespace xyt2svg {
namespace {

TEST(Xyt2svgNumbers, ReadAsStrtodReadsThem)
{
    // The fast paths (short whole numbers, from_chars) and strtod must agree
    // on what is a number and on its value, to the bit.
    const char* const texts[] = {
        "0",
        "-0",
        "+0",
        "10",
        "-1250",
        "+5",
        "10.0",
        "-3.50",
        ".5",
        "5.",
        "1E307",
        "1e+307",
        "1e-5",
        "123456789012345",
        "-123456789012345",
        "1234567890123456789",
        "0x10",
        "0x1p4",
        "-0X8",
        "inf",
        "-INF",
        "Infinity",
        "nan",
        "1e400",
        "-1e400",
        "1e-400",
        "0.1",
        "2.2250738585072011e-308",
        "",
        "+",
        "-",
        "+-5",
        "-+5",
        "++5",
        "1e",
        "1e+",
        "0x",
        "12a",
        "1_000",
        "1,5",
        " 5",
        "5 ",
        "\n5",
        "--5",
    };
    for (const char* text : texts) {
        char* stop = nullptr;
        const double expected = std::strtod(text, &stop);
        const bool whole = *text != '\0' && *stop == '\0' && std::strchr(" \t\n", *text) == nullptr;
        double value = 12345;
        ASSERT_EQ(read_number(text, value), whole) << '"' << text << '"';
        if (whole && !std::isnan(expected)) {
            EXPECT_EQ(std::signbit(value), std::signbit(expected)) << text;
            EXPECT_EQ(value, expected) << text;
        }
        if (whole && std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(value)) << text;
        }
    }
    double value = 0;
    ASSERT_TRUE(read_number("+5", value));
    EXPECT_EQ(value, 5);
    ASSERT_TRUE(read_number("0x1p4", value));
    EXPECT_EQ(value, 16);
    EXPECT_FALSE(read_number(std::string_view("12\0"
                                              "3",
                                              4),
                             value));  // a NUL ends strtod
}

// What the reader hands on, as text: "x,y" for a vertex, "|" for a break,
// and "error N" at the end for a bad line N.
class recorder final : public stroke_sink {
public:
    void vertex(double x, double y) override
    {
        events += " " + std::to_string(x) + "," + std::to_string(y);
    }
    void pen_up() override { events += " |"; }
    std::string events;
};

std::string read_in_pieces(const std::string& text, const std::vector<std::size_t>& cuts)
{
    recorder sink;
    vertex_reader reader(sink);
    std::size_t start = 0;
    bool good = true;
    for (const std::size_t cut : cuts) {
        good = good && reader.read(std::string_view(text).substr(start, cut - start));
        start = cut;
    }
    good = good && reader.read(std::string_view(text).substr(start)) && reader.finish();
    return sink.events + (good ? "" : " error " + std::to_string(reader.error_line()));
}

struct reading_case {
    std::string text;
    std::string events;
};

// Each text must give its events whole, cut in two anywhere, and byte by byte.
void expect_read_however_cut(const reading_case& c)
{
    EXPECT_EQ(read_in_pieces(c.text, {}), c.events) << c.text;
    for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
        EXPECT_EQ(read_in_pieces(c.text, {cut}), c.events) << c.text << " cut at " << cut;
    }
    std::vector<std::size_t> every_byte;
    for (std::size_t cut = 1; cut < c.text.size(); ++cut) {
        every_byte.push_back(cut);
    }
    EXPECT_EQ(read_in_pieces(c.text, every_byte), c.events) << c.text << " byte by byte";
}

TEST(Xyt2svgReader, LinesCutAnywhereReadAsWhole)
{
    const reading_case cases[] = {
        {"1 2\r\n-3 4\r\n1e307 1e307\r\n5 6\r\n",
         " 1.000000,2.000000 -3.000000,4.000000 | 5.000000,6.000000"},
        {"\t1\t 2  \n\n \r\n10.0 +5\n1E307 0\n7 8", " 1.000000,2.000000 10.000000,5.000000 | "
                                                    "7.000000,8.000000"},
        {"1 2\n1e300 -1e300\n-1.0000001e300 0\nnan 0\n",
         " 1.000000,2.000000 " + std::to_string(1e300) + "," + std::to_string(-1e300) + " | |"},
        {"1 2\n3\n5 6\n", " 1.000000,2.000000 error 2"},
        {"1 2\n\n3 4 5\n", " 1.000000,2.000000 error 3"},
        {"1 2\n3 4", " 1.000000,2.000000 3.000000,4.000000"},
        {"1 2\n3", " 1.000000,2.000000 error 2"},
        {"1 2\nfoo 4\n", " 1.000000,2.000000 error 2"},
        {"", ""},
    };
    for (const auto& c : cases) {
        expect_read_however_cut(c);
    }
}

TEST(Xyt2svgReader, CommentsCommasAndAByteOrderMark)
{
    const std::string mark = "\xEF\xBB\xBF";
    const std::string one_two = " 1.000000,2.000000";
    const std::string three_four = " 3.000000,4.000000";
    const reading_case cases[] = {
        // numpy.savetxt's header, and comments anywhere: none ends a stroke.
        {"# x y\n1 2\n3 4\n", one_two + three_four},
        {"1 2\n# 5 6, 7\r\n \t#\n3 4\n#", one_two + three_four},
        // A comma between the two numbers, with or without blanks about it.
        {"1,2\r\n3 , 4\n", one_two + three_four},
        {"1.000000000000000000e+00,2.000000000000000000e+00\n3 ,4\n1e307,1e307\n5,\t6",
         one_two + three_four + " | 5.000000,6.000000"},
        // The mark begins the file, and what follows it reads as ever.
        {mark + "1 2\n", one_two},
        {mark + "# x,y\r\n1,2\r\n", one_two},
        {mark, ""},
        // A '#' after a number, a comma out of place, and a mark elsewhere or
        // begun and not ended are bad lines.
        {"1 2 # note\n", " error 1"},
        {"1 2\n3 #4\n", one_two + " error 2"},
        {"1#\n", " error 1"},
        {",1 2\n", " error 1"},
        {"1,,2\n", " error 1"},
        {"1,2,\n", " error 1"},
        {"1,2,3\n", " error 1"},
        {"1,2 3\n", " error 1"},
        {"1 2\n3,", one_two + " error 2"},
        {"1 2\n" + mark + "3 4\n", one_two + " error 2"},
        {mark + mark + "1 2\n", " error 1"},
        {mark.substr(0, 2) + "1 2\n", " error 1"},
        {" " + mark + "1 2\n", " error 1"},
        // A first line that holds no number is a heading, after a mark too;
        // any later line that is not a table's is bad, a heading's like.
        {"x,y\r\n1,2\r\n3,4\r\n", one_two + three_four},
        {mark + "X (mm),Y (mm)\r\n1,2\r\n", one_two},
        {"x1\ty1\n1 2\n", one_two},
        {"x,y", ""},
        {mark.substr(0, 2), ""},
        {"x,y\nx,y\n1,2\n", " error 2"},
        {"x,y\n3\n", " error 2"},
        {"x,y\n1,2\nx,y\n", one_two + " error 3"},
        {"\nx,y\n1,2\n", " error 2"},
        {"# x y\nx,y\n1,2\n", " error 2"},
        // A first line with a word that is a number or begins as one is no
        // heading but a bad line.
        {"x 5\n1 2\n", " error 1"},
        {"x,y,3\n1 2\n", " error 1"},
        {"12a,3b\n1 2\n", " error 1"},
        {"x -.5y\n1 2\n", " error 1"},
        {"1 2 3\n", " error 1"},
        {"nan\n1 2\n", " error 1"},
        {"1#\n", " error 1"},
    };
    for (const auto& c : cases) {
        expect_read_however_cut(c);
    }
}

TEST(Xyt2svgReader, NumbersAreAtMost1024CharactersLong)
{
    // 0.000...01: a tiny coordinate, however many zeros it has.
    const std::string longest = "0." + std::string(vertex_reader::longest_number - 3, '0') + "1";
    ASSERT_EQ(longest.size(), 1024U);
    const std::string vertex = " 0.000000,0.000000";
    EXPECT_EQ(read_in_pieces(longest + " 0\n", {}), vertex);
    EXPECT_EQ(read_in_pieces(longest + " 0\n", {700}), vertex);
    EXPECT_EQ(read_in_pieces("1 " + longest + "\n", {}), vertex.substr(0, 1) + "1.000000,0.000000");
    EXPECT_EQ(read_in_pieces("0 0\n0" + longest + " 0\n", {}), vertex + " error 2");
    EXPECT_EQ(read_in_pieces("0 0\n0" + longest + "\n", {1000}), vertex + " error 2");
    // A word too long for a number still begins as one, or does not.
    EXPECT_EQ(read_in_pieces("1" + longest + ",y\n1 2\n", {600}), " error 1");
    EXPECT_EQ(read_in_pieces("x" + longest + ",y\n1 2\n", {600}), " 1.000000,2.000000");
}

}  // namespace
}  // namespace xyt2svg
