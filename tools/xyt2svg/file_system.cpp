/*
 * Turns streams into descriptors for the system calls beneath, and descriptors into streams.
 */
#include "file_system.h"

#include <cerrno>

#include "file_system_calls.h"
#include "output_file.h"
#include "platform.h"

namespace xyt2svg {

bool calls::same_regular_file(int a, int b)
{
    return is_regular(a) && is_regular(b) && polyxy::same_file(a, b);
}

bool is_regular(std::FILE* file)
{
    return calls::is_regular(descriptor(file));
}

bool same_regular_file(std::FILE* a, std::FILE* b)
{
    return calls::same_regular_file(descriptor(a), descriptor(b));
}

std::FILE* stream_on(int fd)
{
    std::FILE* const file = calls::open_stream(fd);
    if (file == nullptr) {
        // close_descriptor may set errno itself, so the reason open_stream failed is put by first
        // and restored for the caller.
        const int reason = errno;
        calls::close_descriptor(fd);
        errno = reason;
    }
    return file;
}

std::FILE* create_scratch_file(const std::string& folder, const std::string& stem)
{
    std::string name;
    const int fd = polyxy::create_new_file(folder, stem, name, true);
    // Ownership of fd passes to stream_on, which closes it on failure.
    return fd < 0 ? nullptr : stream_on(fd);
}

}  // namespace xyt2svg
