/*
 * Sources hold a view of text they do not own, which must outlive them, and an offset that moves
 * on by what each read copied. Once the offset reaches the end, a read returns 0, unless the
 * source was set to fail there. The sink appends to its own string.
 */
#include "memory_io.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace polyxy {

memory_source::memory_source(std::string_view data, std::size_t chunk, std::size_t fail_after)
    : data_(data), chunk_(chunk), fail_after_(fail_after)
{
}

long memory_source::read(unsigned char* buffer, std::size_t capacity)
{
    std::size_t size = std::min(capacity, data_.size() - offset_);
    if (chunk_ != 0) {
        size = std::min(size, chunk_);
    }
    // With fail_after 10 and 8 bytes already served, the next read is cut to 2 bytes and the one
    // after it returns -1.
    if (fail_after_ != never) {
        if (offset_ >= fail_after_) {
            return -1;
        }
        size = std::min(size, fail_after_ - offset_);
    }
    std::memcpy(buffer, data_.data() + offset_, size);
    offset_ += size;
    return static_cast<long>(size);
}

int memory_source::close()
{
    closed_ = true;
    return close_result;
}

varying_source::varying_source(std::string_view data, std::vector<std::size_t> sizes)
    : data_(data), sizes_(std::move(sizes))
{
}

long varying_source::read(unsigned char* buffer, std::size_t capacity)
{
    const std::size_t wanted = sizes_[std::min(reads_, sizes_.size() - 1)];
    ++reads_;
    const std::size_t size = std::min({capacity, wanted, data_.size() - offset_});
    std::memcpy(buffer, data_.data() + offset_, size);
    offset_ += size;
    return static_cast<long>(size);
}

bool memory_sink::write(const unsigned char* data, std::size_t size)
{
    // Recorded before the failure check, so refused writes are listed too.
    writes_.push_back(size);
    if (fail_writes_) {
        return false;
    }
    text_.append(reinterpret_cast<const char*>(data), size);
    return true;
}

int memory_sink::close()
{
    closed_ = true;
    return close_result;
}

}  // namespace polyxy
