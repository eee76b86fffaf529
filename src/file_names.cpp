#include "file_names.h"

namespace polyxy {

namespace {

// The derived output name looks for its cut in no more than this many
// characters of the input name.
constexpr std::size_t cut_search_limit = 10000;

std::string with_default_extension(std::string_view word, std::string_view extension)
{
    std::string name(word);
    if (word.find('.') == std::string_view::npos) {
        name += extension;
    }
    return name;
}

}  // namespace

std::string input_name_from_argument(std::string_view argument)
{
    return with_default_extension(argument, ".plt");
}

std::string output_name_from_input(std::string_view input_name)
{
    // Cutting at a '.' of a directory part would send the output to another
    // folder, such as the current one for "../plots/a.plt".
    const std::size_t last_separator = input_name.find_last_of("/\\");
    const std::size_t file_part = last_separator == std::string_view::npos ? 0 : last_separator + 1;
    std::string name(input_name);
    const std::size_t dot = input_name.substr(0, cut_search_limit).find('.', file_part);
    if (dot != std::string_view::npos) {
        name.resize(dot);
    }
    return name + ".xyt";
}

std::string output_name_from_argument(std::string_view argument)
{
    return with_default_extension(argument, ".xyt");
}

}  // namespace polyxy
