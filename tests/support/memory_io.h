// Sources and sinks in memory, for driving conversions in-process.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "byte_io.h"

namespace polyxy {

// Serves `data`, at most `chunk` bytes per read (0: all that fits), so that
// block boundaries can fall anywhere. With `fail_after` set, the first
// `fail_after` bytes are served and every read after them fails.
class memory_source final : public byte_source {
public:
    static constexpr std::size_t never = static_cast<std::size_t>(-1);

    explicit memory_source(std::string_view data, std::size_t chunk = 0,
                           std::size_t fail_after = never);

    long read(unsigned char* buffer, std::size_t capacity) override;
    int close() override;

    bool closed() const { return closed_; }

    int close_result = 0;  // what close() returns

private:
    std::string_view data_;
    std::size_t chunk_;
    std::size_t fail_after_;
    std::size_t offset_ = 0;
    bool closed_ = false;
};

// Serves `data` in reads of sizes[0], sizes[1] and so on bytes (as far as
// the reader's capacity allows), the last size repeated once the others are
// used: short reads of varying size, as pipes and terminals give them.
// `sizes` holds at least one size; a 0 is a read of nothing, which ends the
// input as a terminal's end of file does, though more data may follow it.
class varying_source final : public byte_source {
public:
    varying_source(std::string_view data, std::vector<std::size_t> sizes);

    long read(unsigned char* buffer, std::size_t capacity) override;
    int close() override { return 0; }

private:
    std::string_view data_;
    std::vector<std::size_t> sizes_;
    std::size_t reads_ = 0;
    std::size_t offset_ = 0;
};

// Collects everything written. With `fail_writes`, every write fails and
// nothing is kept.
class memory_sink final : public byte_sink {
public:
    explicit memory_sink(bool fail_writes = false) : fail_writes_(fail_writes) {}

    bool write(const unsigned char* data, std::size_t size) override;
    int close() override;

    const std::string& text() const { return text_; }
    // The size of every write, in order.
    const std::vector<std::size_t>& writes() const { return writes_; }
    bool closed() const { return closed_; }

    int close_result = 0;  // what close() returns

private:
    std::string text_;
    std::vector<std::size_t> writes_;
    bool fail_writes_;
    bool closed_ = false;
};

}  // namespace polyxy
