// file_system.cpp's system calls on Windows.
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "file_system.h"
#include "file_system_calls.h"

namespace xyt2svg {

namespace calls {

bool is_regular(int fd)
{
    // The 64-bit form of the status holds sizes beyond 2 GB, which a 32-bit size could not.
    struct _stat64 info;
    return ::_fstat64(fd, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFREG;
}

std::FILE* open_stream(int fd)
{
    return ::_fdopen(fd, "w+b");
}

void close_descriptor(int fd)
{
    ::_close(fd);
}

}  // namespace calls

void use_binary_standard_streams()
{
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
}

int descriptor(std::FILE* file)
{
    return ::_fileno(file);
}

long long regular_file_size(std::FILE* file)
{
    struct _stat64 info;
    // A failed call and a file of another kind both give -1, while 0 still means an empty regular
    // file.
    if (::_fstat64(::_fileno(file), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
        return -1;
    }
    return static_cast<long long>(info.st_size);
}

bool is_terminal(std::FILE* stream)
{
    return ::_isatty(::_fileno(stream)) != 0;
}

// Windows has no inode numbers: the file the name opens is compared.
bool names_regular_file(const std::string& name, std::FILE* file)
{
    const int fd = ::_open(name.c_str(), _O_RDONLY | _O_BINARY);
    // A name that cannot be opened for reading, a missing file's among them, counts as leading
    // elsewhere.
    if (fd < 0) {
        return false;
    }
    // The comparison needs both descriptors open, so its result is kept until fd is closed.
    const bool same = calls::same_regular_file(fd, descriptor(file));
    ::_close(fd);
    return same;
}

}  // namespace xyt2svg
