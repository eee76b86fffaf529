// Runs of a byte class from the read position: how many bytes from there on
// are of a class (block_class), or are not, up to the end of what the block
// holds, found from the masks that the classifier (byte_classes.h) makes of
// 64 bytes at a time, the short ones byte by byte. Bytes past the end of the
// input read are in no class, nor outside one, so a run stops there; what
// lies beyond is the source's business. Internal to the reader.
#pragma once

#include <cstddef>
#include <cstdint>

#include "block_cursor.h"
#include "byte_classes.h"
#include "hpgl_rules.h"

namespace polyxy {

// No limit on the bytes a search may pass over.
inline constexpr std::size_t unlimited = static_cast<std::size_t>(-1);

// How many bytes of a run are looked at one by one before the masks.
inline constexpr std::size_t short_run = 8;

// The masks of the window of the block that a run last looked at. They live
// in memory, not in a source, so that they take no registers from the
// paths that do not look at them.
struct window_masks {
    const unsigned char* at;  // the first of the 64 bytes
    class_masks masks;
    std::uint64_t valid;  // the bytes of the window that are input
};
inline window_masks last_window{};

// The block may hold other bytes now: no run may take the masks kept.
[[gnu::always_inline]] inline void forget_window()
{
    last_window.at = nullptr;
}

// How many bytes from `at` on are of `kind` (or, `outside`, are not), up to
// the end of the window of 64 bytes that holds `at`, and whether the run
// reaches that end. The block holds input up to `end`. The masks of the last
// window are kept for the next run that falls in it.
template <block_class kind, bool outside>
[[gnu::always_inline]] inline std::size_t run_in_window(const unsigned char* at,
                                                        const unsigned char* end, bool& to_end)
{
    window_masks& window = last_window;
    // Unsigned: a position before the window is far outside it too.
    auto offset =
        reinterpret_cast<std::uintptr_t>(at) - reinterpret_cast<std::uintptr_t>(window.at);
    if (offset >= 64) [[unlikely]] {
        window.at = at;
        window.masks = classify_window(at);
        const auto left = static_cast<std::size_t>(end - at);
        window.valid = left >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << left) - 1;
        offset = 0;
    }
    std::uint64_t of_kind = 0;
    if constexpr (kind == CLASS_BLANK) {
        of_kind = window.masks.blank;
    } else if constexpr (kind == CLASS_PART) {
        of_kind = window.masks.part;
    } else if constexpr (kind == CLASS_STOP) {
        of_kind = window.masks.stop;
    } else {
        // The classes of the table alone have no mask.
        static_assert(kind == CLASS_ETX, "no mask is made for this class");
        of_kind = window.masks.etx;
    }
    // The bits shifted in from the top end the run at the window's end.
    const std::uint64_t stops = ~(((outside ? ~of_kind : of_kind) & window.valid) >> offset);
    const auto found = stops == 0 ? 64U : static_cast<unsigned>(__builtin_ctzll(stops));
    to_end = offset + found >= 64;
    return found;
}

// How many bytes from the read position of `in` on are of `kind` (or,
// `outside`, are not), `most` at the most, up to the end of the input read.
template <block_class kind, bool outside>
[[gnu::always_inline]] inline std::size_t run(const block_cursor& in, std::size_t most)
{
    // Most runs of a class are short, a fraction or a carriage return
    // after a number: their first bytes are looked at one by one, which
    // costs less than a window's masks. The runs up to a class, the rest
    // of a skipped instruction or a label, are mostly longer.
    std::size_t length = 0;
    if constexpr (!outside) {
        for (; length < short_run && in.at + length < in.end; ++length) {
            if (!in_class(in.at[length], kind) || length == most) {
                return length;
            }
        }
    }
    for (;;) {
        bool to_end = false;
        length += run_in_window<kind, outside>(in.at + length, in.end, to_end);
        if (!to_end || length >= most) [[likely]] {
            return length < most ? length : most;
        }
    }
}

}  // namespace polyxy
