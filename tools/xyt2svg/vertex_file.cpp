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

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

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

// Whether a word of a line is a number or begins as a decimal one does
// ("12a", "-.5x"): such a word keeps a first line from being a heading.
bool holds_number(std::string_view word)
{
    double value = 0;
    if (read_number(word, value)) {
        return true;
    }
    std::size_t at = 0;
    if (at < word.size() && (word[at] == '+' || word[at] == '-')) {
        ++at;
    }
    if (at < word.size() && word[at] == '.') {
        ++at;
    }
    return at < word.size() && word[at] >= '0' && word[at] <= '9';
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
#if defined(__cpp_lib_to_chars)
    std::string_view unsigned_text = text;
    if (text.size() > 1 && text[0] == '+' && text[1] != '+' && text[1] != '-') {
        unsigned_text.remove_prefix(1);
    }
    const char* const end = unsigned_text.data() + unsigned_text.size();
    const auto [stop, failure] = std::from_chars(unsigned_text.data(), end, value);
    if (failure == std::errc{} && stop == end) {
        return true;
    }
#else
    // Without from_chars every other number goes to strtod, which in
    // emscripten's C library takes some microseconds a number, in 128-bit
    // arithmetic done in software: the last number read is kept with its
    // value, as a vertex file repeats its break line's 1e307 throughout.
    static std::string last_text;
    static double last_value = 0;
    if (!last_text.empty() && text == last_text) {
        value = last_value;
        return true;
    }
#endif
    // The program never sets a locale, so strtod's is the C locale.
    const std::string terminated(text);
    char* strtod_stop = nullptr;
    value = std::strtod(terminated.c_str(), &strtod_stop);
    const bool read = strtod_stop == terminated.c_str() + terminated.size();  // a NUL ends it early
#if !defined(__cpp_lib_to_chars)
    if (read) {
        last_text = terminated;
        last_value = value;
    }
#endif
    return read;
}

bool vertex_reader::read(std::string_view bytes)
{
    for (const char c : bytes) {
        if (mark_read_ >= 0) {
            if (c == byte_order_mark[static_cast<std::size_t>(mark_read_)]) {
                ++mark_read_;
                if (mark_read_ == static_cast<int>(byte_order_mark.size())) {
                    mark_read_ = -1;
                }
                continue;
            }
            end_byte_order_mark();
        }
        if (comment_ && c != '\n') {
            continue;
        }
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
        } else if (c == ',') {
            if (!end_comma()) {
                return false;
            }
        } else if (c == '#' && values_read_ == 0 && number_size_ == 0 && !first_line_bad_) {
            comment_ = true;
        } else {
            gather(c);
        }
    }
    return !failed_;
}

bool vertex_reader::finish()
{
    if (mark_read_ >= 0) {
        end_byte_order_mark();
    }
    if (end_number()) {
        end_line();
    }
    return !failed_;
}

void vertex_reader::gather(char c)
{
    if (number_size_ <= longest_number) {
        number_[number_size_++] = c;
    }
}

// The file has gone past where a byte-order mark stands. The bytes of one
// begun but not ended belong to the first line, and no number holds them.
void vertex_reader::end_byte_order_mark()
{
    for (int i = 0; i < mark_read_; ++i) {
        gather(byte_order_mark[static_cast<std::size_t>(i)]);
    }
    mark_read_ = -1;
}

// The line read cannot be a vertex or a break. On the first line, which may
// be a heading, that is known only at its end.
void vertex_reader::bad_line()
{
    if (line_ == 1) {
        first_line_bad_ = true;
    } else {
        failed_ = true;
    }
}

// Ends the number being gathered, if any: the line's first or second.
bool vertex_reader::end_number()
{
    if (failed_ || number_size_ == 0) {
        return !failed_;
    }
    const bool too_long = number_size_ > longest_number;
    const std::string_view word(number_, too_long ? longest_number : number_size_);
    number_size_ = 0;
    double value = 0;
    const bool number = !too_long && read_number(word, value);
    if (line_ == 1 && !first_line_has_number_) {
        first_line_has_number_ = number || holds_number(word);
    }
    if (!number || values_read_ == 2) {
        bad_line();
    } else if (!first_line_bad_) {
        values_[values_read_++] = value;
    }
    return !failed_;
}

// A comma stands between a line's first number and its second, once.
bool vertex_reader::end_comma()
{
    if (!end_number()) {
        return false;
    }
    if (values_read_ != 1 || comma_) {
        bad_line();
    }
    comma_ = true;
    return !failed_;
}

// Ends a line whose numbers are all gathered. A comma with no number after
// it leaves one number read, and so fails as a single number does. A first
// line that is bad and holds no number is a heading, such as the "x,y" of a
// spreadsheet, and is passed over.
void vertex_reader::end_line()
{
    comment_ = false;
    comma_ = false;
    if (values_read_ == 1) {
        bad_line();
    }
    if (first_line_bad_) {
        failed_ = first_line_has_number_;
        first_line_bad_ = false;
    } else if (values_read_ == 2) {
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
