#include "plot_output.h"

#include <bit>

namespace polyxy {

// The text of a value is that of the value a tenth of it, rounded towards
// zero, and one digit more. Each text is built as one word, first byte
// lowest and the length in its last byte, in few enough steps for
// compilers' limits on constant expressions.
constinit const std::array<decimal_text, 65536> decimal_texts = [] {
    constexpr std::uint64_t one_more = std::uint64_t{1} << 56;
    struct {
        std::uint64_t of[65536];  // indexed by a value's 16 bits
    } words;
    words.of[0] = '0' + one_more;
    for (int magnitude = 1; magnitude <= 32768; ++magnitude) {
        const std::uint64_t digit = '0' + static_cast<unsigned>(magnitude % 10);
        const std::uint64_t shorter = magnitude < 10 ? 0 : words.of[magnitude / 10];
        const std::uint64_t minus =
            magnitude < 10 ? '-' + one_more : words.of[65536 - magnitude / 10];
        words.of[65536 - magnitude] = minus + (digit << (8 * (minus >> 56))) + one_more;
        if (magnitude <= 32767) {
            words.of[magnitude] = shorter + (digit << (8 * (shorter >> 56))) + one_more;
        }
    }
    if constexpr (std::endian::native == std::endian::big) {
        for (std::uint64_t& word : words.of) {
            word = __builtin_bswap64(word);
        }
    }
    return std::bit_cast<std::array<decimal_text, 65536>>(words);
}();

void select_pen(std::int16_t number)
{
    pen.color = number;
}

}  // namespace polyxy
