// The calls of platform.cpp that differ by system, one definition for POSIX
// systems (platform_posix.cpp) and one for Windows (platform_windows.cpp);
// CMake builds the one for the target. Internal to platform.cpp.
#pragma once

#include <cstddef>

namespace polyxy::system {

// Opens `name` in binary, not inherited by other programs; a new file gets
// the permission bits that the user's file mask allows.
int os_open(const char* name, int flags);
int os_close(int fd);
// At most `size` bytes: the count, or -1 with errno set.
long os_read(int fd, unsigned char* buffer, std::size_t size);
long os_write(int fd, const unsigned char* data, std::size_t size);

bool is_folder(int fd);

// Empties the file open as `fd` if it is a regular file; a device is
// written as it is.
bool empty_file(int fd);

// Messages end in a plain newline on every system.
void use_binary_error_stream();

// Reopens standard stream `fd` on the null device if it is closed.
void reopen_if_closed(int fd);

}  // namespace polyxy::system
