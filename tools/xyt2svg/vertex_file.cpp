#include "vertex_file.h"

#include <charconv>

namespace xyt2svg {

namespace {

// A coordinate as the converter writes it: an optional '-' and digits, within
// the 16-bit signed range.
bool parse_coordinate(std::string_view field, std::int16_t& value)
{
    if (field.empty() || field[0] == '+') {
        return false;
    }
    int number = 0;
    const auto [end, failure] = std::from_chars(field.data(), field.data() + field.size(), number);
    if (failure != std::errc{} || end != field.data() + field.size() || number < -32768 ||
        number > 32767) {
        return false;
    }
    value = static_cast<std::int16_t>(number);
    return true;
}

}  // namespace

drawing read_vertex_file(std::string_view text)
{
    drawing result;
    stroke current;
    long line_number = 0;
    while (!text.empty()) {
        ++line_number;
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            result.error = "the last line has no line end";
            result.error_line = line_number;
            return result;
        }
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line == "1e307 1e307") {
            if (!current.empty()) {
                result.strokes.push_back(std::move(current));
                current.clear();
            }
            continue;
        }
        const std::size_t space = line.find(' ');
        point vertex{};
        if (space == std::string_view::npos || !parse_coordinate(line.substr(0, space), vertex.x) ||
            !parse_coordinate(line.substr(space + 1), vertex.y)) {
            result.error = "expected \"x y\" or \"1e307 1e307\"";
            result.error_line = line_number;
            return result;
        }
        current.push_back(vertex);
    }
    if (!current.empty()) {
        result.strokes.push_back(std::move(current));
    }
    return result;
}

}  // namespace xyt2svg
