// The floor of any converter: reads a drawing and writes as many bytes as a
// conversion of it writes, and does nothing else. It reads as polyxy does,
// read(2) in 128 KiB blocks into a page-aligned buffer, and writes whole
// 128 KiB blocks with write(2) as the input goes by, in step with the part of
// it read so far, so that reads and writes take turns as in a conversion.
// What it writes is the same block each time: the bytes do not matter, only
// how many go through the kernel.
//
//     floor INPUT OUTPUT BYTES
//
// OUTPUT is made (or cut to nothing) and receives BYTES bytes. Exits 0, or 1
// with a message when a read, write or close fails.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t block_size = std::size_t{128} * 1024;

alignas(4096) unsigned char input_block[block_size];
alignas(4096) unsigned char output_block[block_size];

int fail(const char* what, const char* name)
{
    (void)std::fprintf(stderr, "floor: %s %s: %s\n", what, name, std::strerror(errno));
    return 1;
}

bool write_all(int fd, std::size_t size)
{
    std::size_t done = 0;
    while (done != size) {
        const ssize_t put = ::write(fd, output_block + done, size - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    char* end = nullptr;
    const unsigned long long wanted = argc == 4 ? std::strtoull(argv[3], &end, 10) : 0;
    if (argc != 4 || end == argv[3] || *end != '\0') {
        (void)std::fputs("usage: floor INPUT OUTPUT BYTES\n", stderr);
        return 2;
    }
    const int input = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (input < 0 || ::fstat(input, &info) != 0) {
        return fail("cannot read", argv[1]);
    }
    const int output = ::open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (output < 0) {
        return fail("cannot write", argv[2]);
    }
    // Both sizes in bytes; written / wanted follows read / input_size.
    const auto input_size = static_cast<std::uint64_t>(info.st_size);
    std::uint64_t read_total = 0;
    std::uint64_t written = 0;
    for (;;) {
        const ssize_t got = ::read(input, input_block, block_size);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return fail("cannot read", argv[1]);
        }
        if (got == 0) {
            break;
        }
        read_total += static_cast<std::uint64_t>(got);
        // In floating point: the product of two sizes of a few GB passes 64
        // bits, and the pace need not be exact.
        const double part = input_size == 0
                                ? 1.0
                                : static_cast<double>(read_total) / static_cast<double>(input_size);
        const auto due = static_cast<std::uint64_t>(part * static_cast<double>(wanted));
        while (written + block_size <= due && written + block_size <= wanted) {
            if (!write_all(output, block_size)) {
                return fail("cannot write", argv[2]);
            }
            written += block_size;
        }
    }
    while (written < wanted) {
        const std::size_t size =
            wanted - written < block_size ? static_cast<std::size_t>(wanted - written) : block_size;
        if (!write_all(output, size)) {
            return fail("cannot write", argv[2]);
        }
        written += size;
    }
    if (::close(output) != 0) {
        return fail("cannot close", argv[2]);
    }
    (void)::close(input);
    return 0;
}
