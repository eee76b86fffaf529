// What differs between POSIX systems and Windows for the files of xyt2svg:
// which file a name or a stream is, streams on descriptors, and scratch
// files. Replacing the picture is polyxy's output_file, which both programs
// share.
#pragma once

#include <cstdio>
#include <string>

namespace xyt2svg {

// The standard input and output carry their bytes as they are: on Windows,
// without CR LF translation and without an end at the first ^Z.
void use_binary_standard_streams();

// True when `file` is open on a regular file, one that can be read again.
bool is_regular(std::FILE* file);

// The size of the regular file open as `file`, or -1 for any other kind.
long long regular_file_size(std::FILE* file);

// True when `stream` is a terminal.
bool is_terminal(std::FILE* stream);

// True when `a` and `b` are open on one regular file.
bool same_regular_file(std::FILE* a, std::FILE* b);

// True when `name` leads to the regular file open as `file`: under its own
// name, through a hard link or through a symbolic link.
bool names_regular_file(const std::string& name, std::FILE* file);

// The descriptor `file` is open on.
int descriptor(std::FILE* file);

// A stream to write and read, in binary, on the open descriptor `fd`; null
// when none can be made, and `fd` is then closed.
std::FILE* stream_on(int fd);

// A new file to write and read in `folder`, named as polyxy::create_new_file
// names it after `stem`, that no name leads to for long: it is gone when
// closed, or when the program ends in any way. Null, with errno set, when it
// cannot be made.
std::FILE* create_scratch_file(const std::string& folder, const std::string& stem);

}  // namespace xyt2svg
