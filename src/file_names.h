// How the command line's words become the names of the files opened.
#pragma once

#include <string>
#include <string_view>

namespace polyxy {

// The input name: the word itself when it holds a '.' anywhere, else the word
// with ".plt" appended.
std::string input_name_from_argument(std::string_view argument);

// The output name derived from the input name when no output is named: the
// input name cut at the first '.' of its file-name part (after the last '/' or
// '\'), then ".xyt". The file-name part holds no '.' when the input name got
// its '.' from a directory; ".xyt" is then appended to the whole name.
std::string output_name_from_input(std::string_view input_name);

// The output name from a second word: the word itself when it holds a '.'
// anywhere, else the word with ".xyt" appended.
std::string output_name_from_argument(std::string_view argument);

}  // namespace polyxy
