// file_system.cpp's system calls on POSIX systems.
#include <cstdio>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "file_system.h"
#include "file_system_calls.h"

namespace xyt2svg {

namespace calls {

bool is_regular(int fd)
{
    struct stat info;
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

std::FILE* open_stream(int fd)
{
    return ::fdopen(fd, "w+b");
}

void close_descriptor(int fd)
{
    ::close(fd);
}

}  // namespace calls

void use_binary_standard_streams() {}

long long regular_file_size(std::FILE* file)
{
    struct stat info;
    if (::fstat(::fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        return -1;
    }
    return static_cast<long long>(info.st_size);
}

bool is_terminal(std::FILE* stream)
{
    return ::isatty(::fileno(stream)) != 0;
}

int descriptor(std::FILE* file)
{
    return ::fileno(file);
}

// By the file's status, through every link, so that a link to the input is
// told as the input.
bool names_regular_file(const std::string& name, std::FILE* file)
{
    struct stat named;
    struct stat opened;
    return ::stat(name.c_str(), &named) == 0 && ::fstat(descriptor(file), &opened) == 0 &&
           S_ISREG(named.st_mode) && S_ISREG(opened.st_mode) && named.st_dev == opened.st_dev &&
           named.st_ino == opened.st_ino;
}

}  // namespace xyt2svg
