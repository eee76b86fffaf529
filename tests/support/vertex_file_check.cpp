/*
 * Walks a vertex file line by line and returns the first bad line's problem with its number,
 * counted from 1, or an empty string; an empty file passes.
 */
#include "vertex_file_check.h"

#include <cstddef>

#include "vertex_lines.h"

namespace polyxy::testing {

namespace {

// True when `field` is a decimal integer in the 16-bit signed range, written
// the way the converter writes it.
bool is_coordinate(std::string_view field)
{
    const bool negative = !field.empty() && field[0] == '-';
    const std::string_view digits = negative ? field.substr(1) : field;
    // Refuses second spellings of a number, such as "007" and "-0". The limit of five digits keeps
    // `value` within 99999, which fits a long.
    if (digits.empty() || digits.size() > 5 || (digits[0] == '0' && digits.size() > 1) ||
        (negative && digits == "0")) {
        return false;
    }
    long value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    // The negative side reaches one further: "-32768" passes, "32768" does not.
    return negative ? value <= 32768 : value <= 32767;
}

}  // namespace

std::string vertex_file_problem(std::string_view text)
{
    std::size_t line_start = 0;
    for (int line_number = 1; line_start < text.size(); ++line_number) {
        const std::size_t line_end = text.find(vertex_line_end, line_start);
        if (line_end == std::string_view::npos) {
            return "line " + std::to_string(line_number) + " has no line end";
        }
        const std::string_view line = text.substr(line_start, line_end - line_start);
        const std::size_t space = line.find(' ');
        // The second field is all that follows the first space, so "1 2 3" fails on "2 3".
        const bool valid = line == break_text || (space != std::string_view::npos &&
                                                  is_coordinate(line.substr(0, space)) &&
                                                  is_coordinate(line.substr(space + 1)));
        if (!valid) {
            return "line " + std::to_string(line_number) +
                   " is neither vertex nor break: " + std::string(line.substr(0, 80));
        }
        line_start = line_end + vertex_line_end.size();
    }
    return "";
}

}  // namespace polyxy::testing
