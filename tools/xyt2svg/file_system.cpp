#include "file_system.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "output_file.h"
#include "platform.h"

namespace xyt2svg {

namespace {

#ifdef _WIN32

bool is_regular(int fd)
{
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

#else

bool is_regular(int fd)
{
    struct stat info;
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

bool same_regular_file(const struct stat& a, const struct stat& b)
{
    return S_ISREG(a.st_mode) && S_ISREG(b.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::FILE* open_stream(int fd)
{
    return ::fdopen(fd, "w+b");
}

void close_descriptor(int fd)
{
    ::close(fd);
}

#endif

bool same_regular_file(int a, int b)
{
    return is_regular(a) && is_regular(b) && polyxy::same_file(a, b);
}

}  // namespace

#ifdef _WIN32

void use_binary_standard_streams()
{
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
}

int descriptor(std::FILE* file)
{
    return ::_fileno(file);
}

bool names_regular_file(const std::string& name, std::FILE* file)
{
    const int fd = ::_open(name.c_str(), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        return false;
    }
    const bool same = same_regular_file(fd, descriptor(file));
    ::_close(fd);
    return same;
}

std::string temporary_folder()
{
    char folder[MAX_PATH + 1];
    const DWORD size = GetTempPathA(sizeof folder, folder);
    return size == 0 || size > MAX_PATH ? std::string(".\\") : std::string(folder, size);
}

#else

void use_binary_standard_streams() {}

int descriptor(std::FILE* file)
{
    return ::fileno(file);
}

bool names_regular_file(const std::string& name, std::FILE* file)
{
    struct stat named;
    struct stat opened;
    return ::stat(name.c_str(), &named) == 0 && ::fstat(descriptor(file), &opened) == 0 &&
           same_regular_file(named, opened);
}

std::string temporary_folder()
{
    const char* const folder = std::getenv("TMPDIR");
    return std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/";
}

#endif

bool is_regular(std::FILE* file)
{
    return is_regular(descriptor(file));
}

bool same_regular_file(std::FILE* a, std::FILE* b)
{
    return same_regular_file(descriptor(a), descriptor(b));
}

std::FILE* stream_on(int fd)
{
    std::FILE* const file = open_stream(fd);
    if (file == nullptr) {
        const int reason = errno;
        close_descriptor(fd);
        errno = reason;
    }
    return file;
}

std::FILE* create_scratch_file(const std::string& prefix)
{
    std::string name;
    const int fd = polyxy::create_new_file(prefix, name, true);
    return fd < 0 ? nullptr : stream_on(fd);
}

}  // namespace xyt2svg
