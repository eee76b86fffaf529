// platform.cpp's system calls on Windows.
#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>

#include "platform.h"
#include "platform_system.h"

namespace polyxy {

namespace system {

namespace {

constexpr unsigned int max_io_size = 1U << 30;

}  // namespace

int os_open(const char* name, int flags)
{
    return ::_open(name, flags | _O_BINARY, _S_IREAD | _S_IWRITE);
}

int os_close(int fd)
{
    return ::_close(fd);
}

long os_read(int fd, unsigned char* buffer, std::size_t size)
{
    return ::_read(fd, buffer, static_cast<unsigned int>(size < max_io_size ? size : max_io_size));
}

long os_write(int fd, const unsigned char* data, std::size_t size)
{
    return ::_write(fd, data, static_cast<unsigned int>(size < max_io_size ? size : max_io_size));
}

bool is_folder(int fd)
{
    struct _stat64 info;
    return ::_fstat64(fd, &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFDIR;
}

bool empty_file(int fd)
{
    struct _stat64 info;
    if (::_fstat64(fd, &info) != 0) {
        return false;
    }
    return (info.st_mode & _S_IFMT) != _S_IFREG || ::_chsize_s(fd, 0) == 0;
}

void use_binary_error_stream()
{
    ::_setmode(2, _O_BINARY);
}

// Files opened later get numbers above the standard ones here.
void reopen_if_closed(int /*fd*/) {}

}  // namespace system

// Windows has no inode numbers: a file is its volume and file index.
bool same_file(int a, int b)
{
    BY_HANDLE_FILE_INFORMATION ia;
    BY_HANDLE_FILE_INFORMATION ib;
    const auto ha = reinterpret_cast<HANDLE>(::_get_osfhandle(a));
    const auto hb = reinterpret_cast<HANDLE>(::_get_osfhandle(b));
    return GetFileInformationByHandle(ha, &ia) && GetFileInformationByHandle(hb, &ib) &&
           ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

}  // namespace polyxy
