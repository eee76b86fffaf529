// platform.cpp's system calls on POSIX systems.
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "platform.h"
#include "platform_system.h"

namespace polyxy {

namespace system {

int os_open(const char* name, int flags)
{
    return ::open(name, flags | O_CLOEXEC, 0666);
}

int os_close(int fd)
{
    return ::close(fd);
}

long os_read(int fd, unsigned char* buffer, std::size_t size)
{
    return ::read(fd, buffer, size);
}

long os_write(int fd, const unsigned char* data, std::size_t size)
{
    return ::write(fd, data, size);
}

bool is_folder(int fd)
{
    struct stat info;
    return ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}

// Only a regular file has a length to cut; a device such as /dev/null is
// written as it is. A file that is empty already, as a new one is, is left
// alone: ext4 takes a cut to length 0 for a file about to be replaced, and
// then makes the close wait until the new contents are on their way to the
// disk, which costs a large conversion a tenth of its time.
bool empty_file(int fd)
{
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        return false;
    }
    return !S_ISREG(info.st_mode) || info.st_size == 0 || ::ftruncate(fd, 0) == 0;
}

void use_binary_error_stream() {}

void reopen_if_closed(int fd)
{
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
        // Takes the lowest free number, which is `fd`.
        (void)::open("/dev/null", O_RDWR);
    }
}

}  // namespace system

bool same_file(int a, int b)
{
    struct stat ia;
    struct stat ib;
    return ::fstat(a, &ia) == 0 && ::fstat(b, &ib) == 0 && ia.st_dev == ib.st_dev &&
           ia.st_ino == ib.st_ino;
}

}  // namespace polyxy
