// The two ends of a conversion: where input bytes come from and where output
// bytes go. The converter reads and writes through these in whole blocks, so a
// file, a memory buffer or a test double that fails on purpose all look alike.
#pragma once

#include <cstddef>

namespace polyxy {

class byte_source {
public:
    virtual ~byte_source() = default;

    // Fills up to `capacity` bytes of `buffer`. Returns how many were stored
    // (at least one while input remains), 0 at end of input, or -1 when the
    // read failed.
    virtual long read(unsigned char* buffer, std::size_t capacity) = 0;

    // Releases the source; 0 on success. Called at most once.
    virtual int close() = 0;
};

class byte_sink {
public:
    virtual ~byte_sink() = default;

    // Writes all `size` bytes; false when they could not all be written.
    virtual bool write(const unsigned char* data, std::size_t size) = 0;

    // Releases the sink; 0 on success. Called at most once.
    virtual int close() = 0;
};

}  // namespace polyxy
