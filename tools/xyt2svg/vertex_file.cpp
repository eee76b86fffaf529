#include "vertex_file.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace xyt2svg {

namespace {

// The largest magnitude of a coordinate; the break line's 1e307 is far above.
constexpr double break_magnitude = 1e300;

// What separates the numbers of a line: the C locale's white space but LF.
bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Reads a whole number of at most 15 digits with an optional sign, as every
// number of polyxy's vertex lines is, into its exact value.
bool read_short_whole_number(std::string_view text, double& value)
{
    const bool negative = text.front() == '-';
    if (negative || text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > 15) {
        return false;
    }
    std::int64_t number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        number = number * 10 + (c - '0');
    }
    value = static_cast<double>(negative ? -number : number);
    if (negative && number == 0) {
        value = -0.0;
    }
    return true;
}

}  // namespace

bool read_number(std::string_view text, double& value)
{
    if (text.empty() || is_blank(text.front()) || text.front() == '\n') {
        return false;  // strtod would pass over it
    }
    if (read_short_whole_number(text, value)) {
        return true;
    }
    // from_chars reads what strtod reads, in the C locale whatever the
    // program's, but for a leading '+', hexadecimal and values out of range:
    // those are left to strtod itself.
    std::string_view unsigned_text = text;
    if (text.size() > 1 && text[0] == '+' && text[1] != '+' && text[1] != '-') {
        unsigned_text.remove_prefix(1);
    }
    const char* const end = unsigned_text.data() + unsigned_text.size();
    const auto [stop, failure] = std::from_chars(unsigned_text.data(), end, value);
    if (failure == std::errc{} && stop == end) {
        return true;
    }
    // The program never sets a locale, so strtod's is the C locale.
    const std::string terminated(text);
    char* strtod_stop = nullptr;
    value = std::strtod(terminated.c_str(), &strtod_stop);
    return strtod_stop == terminated.c_str() + terminated.size();  // a NUL inside ends it early
}

bool vertex_reader::read(std::string_view bytes)
{
    for (const char c : bytes) {
        if (c == '\n') {
            if (!end_number()) {
                return false;
            }
            end_line();
            if (failed_) {
                return false;
            }
            ++line_;
        } else if (is_blank(c)) {
            if (!end_number()) {
                return false;
            }
        } else if (number_size_ <= longest_number) {
            number_[number_size_++] = c;
        }
    }
    return !failed_;
}

bool vertex_reader::finish()
{
    if (end_number()) {
        end_line();
    }
    return !failed_;
}

// Ends the number being gathered, if any: the line's first or second.
bool vertex_reader::end_number()
{
    if (failed_ || number_size_ == 0) {
        return !failed_;
    }
    double value = 0;
    if (number_size_ > longest_number || values_read_ == 2 ||
        !read_number(std::string_view(number_, number_size_), value)) {
        failed_ = true;
        return false;
    }
    values_[values_read_++] = value;
    number_size_ = 0;
    return true;
}

// Ends a line whose numbers are all gathered.
void vertex_reader::end_line()
{
    if (values_read_ == 1) {
        failed_ = true;
        return;
    }
    if (values_read_ == 2) {
        // NaN is no magnitude at all, so it takes the break's side.
        if (std::abs(values_[0]) <= break_magnitude && std::abs(values_[1]) <= break_magnitude) {
            sink_.vertex(values_[0], values_[1]);
        } else {
            sink_.pen_up();
        }
    }
    values_read_ = 0;
}

}  // namespace xyt2svg
