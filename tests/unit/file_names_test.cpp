// Deriving file names from the command line's words.
#include <gtest/gtest.h>

#include <string>

#include "file_names.h"

namespace polyxy {
namespace {

TEST(FileNames, InputGetsPltOnlyWithoutAnyDot)
{
    EXPECT_EQ(input_name_from_argument("drawing"), "drawing.plt");
    EXPECT_EQ(input_name_from_argument("drawing.hgl"), "drawing.hgl");
    // A dot in a directory name counts too, so nothing is added here.
    EXPECT_EQ(input_name_from_argument("sub.d/draw"), "sub.d/draw");
    EXPECT_EQ(input_name_from_argument("dir/draw"), "dir/draw.plt");
    EXPECT_EQ(input_name_from_argument("C:\\plots\\draw"), "C:\\plots\\draw.plt");
}

TEST(FileNames, DerivedOutputStaysBesideItsInput)
{
    // The expected names cut at the first dot after the last separator, '/' or '\\': "a.b.plt"
    // gives "a.xyt", while the dots in "../plots" and "dir.x" are left alone. A leading dot leaves
    // an empty stem, hence "plots/.xyt".
    const struct {
        const char* input;
        const char* output;
    } cases[] = {
        {"drawing.plt", "drawing.xyt"},
        {"drawing.hgl", "drawing.xyt"},
        {"a.b.plt", "a.xyt"},
        {"../plots/a.plt", "../plots/a.xyt"},
        {"..\\plots\\a.plt", "..\\plots\\a.xyt"},
        {"C:\\plots\\a.b.plt", "C:\\plots\\a.xyt"},
        {"C:draw.plt", "C:draw.xyt"},
        {"sub.d/draw", "sub.d/draw.xyt"},
        {"dir.x/sub\\a.plt", "dir.x/sub\\a.xyt"},
        {"plots/.hidden", "plots/.xyt"},
        {"drawing.xyt", "drawing.xyt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(output_name_from_input(c.input), c.output) << c.input;
    }
}

TEST(FileNames, TheCutIsSoughtInTheFirst10000Characters)
{
    // With 9999 letters the dot is the 10000th character and is still found. One more letter puts
    // it just past the limit, so ".xyt" goes after the whole name.
    const std::string stem(9999, 'a');
    EXPECT_EQ(output_name_from_input(stem + ".plt"), stem + ".xyt");
    EXPECT_EQ(output_name_from_input(stem + "a.plt"), stem + "a.plt.xyt");
}

TEST(FileNames, NamedOutputGetsXytOnlyWithoutAnyDot)
{
    EXPECT_EQ(output_name_from_argument("out"), "out.xyt");
    EXPECT_EQ(output_name_from_argument("out.txt"), "out.txt");
    // Unlike a derived name, where "sub.d/draw" gains ".xyt", a directory's dot suppresses the
    // extension here.
    EXPECT_EQ(output_name_from_argument("dir.d/out"), "dir.d/out");
}

}  // namespace
}  // namespace polyxy
