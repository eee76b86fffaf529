// The calls of file_system.cpp that differ by system, one definition for
// POSIX systems (file_system_posix.cpp) and one for Windows
// (file_system_windows.cpp). Internal to the file_system files.
#pragma once

#include <cstdio>

namespace xyt2svg::calls {

bool is_regular(int fd);
std::FILE* open_stream(int fd);
void close_descriptor(int fd);

// True when `a` and `b` are open on one regular file.
bool same_regular_file(int a, int b);

}  // namespace xyt2svg::calls
