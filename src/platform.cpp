#include "platform.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace polyxy {

namespace {

#ifdef _WIN32

constexpr unsigned int max_io_size = 1U << 30;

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

#else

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

#endif

bool write_all(int fd, const unsigned char* data, std::size_t size)
{
    while (size != 0) {
        const long put = os_write(fd, data, size);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace

#ifdef _WIN32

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

#else

bool same_file(int a, int b)
{
    struct stat ia;
    struct stat ib;
    return ::fstat(a, &ia) == 0 && ::fstat(b, &ib) == 0 && ia.st_dev == ib.st_dev &&
           ia.st_ino == ib.st_ino;
}

#endif

file_source::~file_source()
{
    if (fd_ >= 0) {
        os_close(fd_);
    }
}

long file_source::read(unsigned char* buffer, std::size_t capacity)
{
    for (;;) {
        const long got = os_read(fd_, buffer, capacity);
        if (got >= 0 || errno != EINTR) {
            return got < 0 ? -1 : got;
        }
    }
}

int file_source::close()
{
    const int result = os_close(fd_);
    fd_ = -1;
    return result;
}

file_sink::~file_sink()
{
    if (fd_ >= 0) {
        os_close(fd_);
    }
}

bool file_sink::write(const unsigned char* data, std::size_t size)
{
    return write_all(fd_, data, size);
}

int file_sink::close()
{
    const int result = os_close(fd_);
    fd_ = -1;
    return result;
}

error_stream_sink::error_stream_sink()
{
    // Messages end in a plain newline on every system.
    use_binary_error_stream();
}

bool error_stream_sink::write(const unsigned char* data, std::size_t size)
{
    return write_all(2, data, size);
}

void keep_standard_streams_apart()
{
    for (int fd = 0; fd <= 2; ++fd) {
        reopen_if_closed(fd);
    }
}

int open_input(const char* name)
{
    const int fd = os_open(name, O_RDONLY);
    if (fd >= 0 && is_folder(fd)) {
        os_close(fd);
        return -1;
    }
    return fd;
}

output_opening open_output(const char* name, int input_fd, int& output_fd)
{
    // Not truncated on opening: if this is the input, it must stay as it is.
    const int fd = os_open(name, O_WRONLY | O_CREAT);
    if (fd < 0) {
        return output_opening::failed;
    }
    if (same_file(fd, input_fd)) {
        os_close(fd);
        return output_opening::is_input;
    }
    if (!empty_file(fd)) {
        os_close(fd);
        return output_opening::failed;
    }
    output_fd = fd;
    return output_opening::opened;
}

}  // namespace polyxy
