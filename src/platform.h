// Everything that differs between POSIX systems and Windows: opening the two
// files, reading and writing them, and the standard error stream.
#pragma once

#include <cstddef>

#include "byte_io.h"

namespace polyxy {

// Reads an open file descriptor in whole blocks, retrying interrupted reads.
class file_source final : public byte_source {
public:
    explicit file_source(int fd) : fd_(fd) {}
    ~file_source() override;
    file_source(const file_source&) = delete;
    file_source& operator=(const file_source&) = delete;

    long read(unsigned char* buffer, std::size_t capacity) override;
    int close() override;

private:
    int fd_;
};

// Writes to an open file descriptor, all of each block or a failure.
class file_sink final : public byte_sink {
public:
    explicit file_sink(int fd) : fd_(fd) {}
    ~file_sink() override;
    file_sink(const file_sink&) = delete;
    file_sink& operator=(const file_sink&) = delete;

    bool write(const unsigned char* data, std::size_t size) override;
    int close() override;

private:
    int fd_;
};

// Writes to the standard error stream, unbuffered; never closed.
class error_stream_sink final : public byte_sink {
public:
    error_stream_sink();
    bool write(const unsigned char* data, std::size_t size) override;
    int close() override { return 0; }
};

// Reopens a closed standard input, output or error stream on the null device,
// so that no file opened later gets its number and receives what was meant for
// it: with the error stream closed, messages would go into the vertex file.
void keep_standard_streams_apart();

// Whether two open descriptors are one file, under whatever names or links:
// the same device and inode, or on Windows the same volume and file index.
bool same_file(int a, int b);

// Opens the input for reading in binary. Returns the descriptor, or -1 when it
// cannot be opened or is a folder.
int open_input(const char* name);

enum class output_opening {
    opened,
    failed,
    is_input,  // the name leads to the input file itself; left untouched
};

// Opens the output for writing in binary, creating it if need be, and empties
// it, unless it turns out to be the same file as `input_fd`. The check is made
// on the opened files, so that no link can make the input empty itself.
output_opening open_output(const char* name, int input_fd, int& output_fd);

}  // namespace polyxy
