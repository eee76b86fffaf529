/*
 * Wraps the descriptor calls of platform_system.h in the byte source and sinks, and opens the
 * input and output. The source and file sink own their descriptor: close() reports the result, and
 * the destructor closes what is still open. Both sinks write through write_all().
 */
#include "platform.h"

#include <cerrno>
#include <fcntl.h>

#include "platform_system.h"

namespace polyxy {

using system::os_close;
using system::os_open;
using system::os_read;
using system::os_write;

namespace {

// A short write moves on by what was taken: of 10 bytes with 4 written, the next call gets the
// last 6. Size 0 succeeds without a call.
bool write_all(int fd, const unsigned char* data, std::size_t size)
{
    while (size != 0) {
        const long put = os_write(fd, data, size);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        // A count of 0 with bytes left is a failure too, or the loop might never end.
        if (put <= 0) {
            return false;
        }
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace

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
    // Forgotten even if closing failed, so that the destructor cannot close a number since given
    // to another file.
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
    system::use_binary_error_stream();
}

bool error_stream_sink::write(const unsigned char* data, std::size_t size)
{
    return write_all(2, data, size);
}

void keep_standard_streams_apart()
{
    // Upwards, as a reopened stream takes the lowest free number: with 0 and 2 closed, 0 must be
    // filled before 2.
    for (int fd = 0; fd <= 2; ++fd) {
        system::reopen_if_closed(fd);
    }
}

int open_input(const char* name)
{
    const int fd = os_open(name, O_RDONLY);
    if (fd >= 0 && system::is_folder(fd)) {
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
    if (!system::empty_file(fd)) {
        os_close(fd);
        return output_opening::failed;
    }
    // Set on success alone; the other results leave the caller's variable as it was.
    output_fd = fd;
    return output_opening::opened;
}

}  // namespace polyxy
