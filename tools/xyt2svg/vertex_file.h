// Reading a vertex file: a table of two numbers a line, in pieces of any size.
#pragma once

#include <cstddef>
#include <string_view>

namespace xyt2svg {

// Receives what a vertex file holds, in the file's order.
class stroke_sink {
public:
    stroke_sink() = default;
    stroke_sink(const stroke_sink&) = delete;
    stroke_sink& operator=(const stroke_sink&) = delete;
    virtual ~stroke_sink() = default;

    virtual void vertex(double x, double y) = 0;
    virtual void pen_up() = 0;  // a break: the stroke before it has ended
};

// Reads all of `text` as one number, as strtod reads it in the C locale:
// "10", "10.0", "+5", "1E307", "1e+307", "0x1p4", "inf". Nothing else may
// stand before or after it.
bool read_number(std::string_view text, double& value);

// Reads the lines of a vertex file from the pieces given to it, of any size
// and cut anywhere, and hands each vertex and break to the sink. A line holds
// two numbers, separated by blanks (spaces, tabs, CR, VT, FF), by one comma,
// or by a comma with blanks around it, and ended by LF; the last line may end
// without one. A pair with a value above 1e300 in magnitude, or not a number
// (NaN), is a break. Blank lines are skipped, and so are comment lines: those
// whose first character other than blanks is '#'. A '#' after a number is no
// comment but a bad line. A UTF-8 byte-order mark that begins the file is
// read as nothing. A first line that is none of these and holds no number,
// no word that is one or begins as one ("x,y", "X (mm);Y (mm)"), is a
// heading and read as nothing too. Stops at the first other line, which
// error_line() then gives.
class vertex_reader {
public:
    // The longest number read; a longer one is not a number.
    static constexpr std::size_t longest_number = 1024;
    static constexpr const char* error = "expected two numbers \"x y\"";

    explicit vertex_reader(stroke_sink& sink) : sink_(sink) {}

    // The next bytes of the file. False once a line was bad.
    bool read(std::string_view bytes);
    // The end of the file. False once a line was bad.
    bool finish();

    // The 1-based number of the bad line; 0 while every line read well.
    long long error_line() const { return failed_ ? line_ : 0; }

private:
    bool end_number();
    bool end_comma();
    void end_line();
    void gather(char c);
    void end_byte_order_mark();
    void bad_line();

    stroke_sink& sink_;
    long long line_ = 1;
    double values_[2] = {0, 0};
    int values_read_ = 0;   // of the current line
    bool comma_ = false;    // the current line has had its comma
    bool comment_ = false;  // the current line is a comment
    // How many bytes of a byte-order mark the file has begun with; -1 once
    // the file is past where one can stand.
    int mark_read_ = 0;
    char number_[longest_number + 1] = {};
    std::size_t number_size_ = 0;  // longest_number + 1: too long to be one
    bool failed_ = false;
    // The first line is bad as a table's line; whether it is a heading is
    // told at its end, until which its words are only looked at.
    bool first_line_bad_ = false;
    bool first_line_has_number_ = false;
};

}  // namespace xyt2svg
