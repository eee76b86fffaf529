#include "plot_output.h"

#include <bit>

namespace polyxy {

// The digits of a value are those of the value a tenth of it, rounded
// towards zero, and one more. Each value's digits are built as one word,
// first byte lowest and their count in the last byte, then given the ends
// of its two texts, in few enough steps for compilers' limits on constant
// expressions.
constinit const std::array<vertex_number, 65536> vertex_numbers = [] {
    constexpr std::uint64_t one_more = std::uint64_t{1} << 56;
    struct {
        std::uint64_t of[65536];  // indexed by a value's 16 bits
    } digits;
    digits.of[0] = '0' + one_more;
    for (int magnitude = 1; magnitude <= 32768; ++magnitude) {
        const std::uint64_t digit = '0' + static_cast<unsigned>(magnitude % 10);
        const std::uint64_t shorter = magnitude < 10 ? 0 : digits.of[magnitude / 10];
        const std::uint64_t minus =
            magnitude < 10 ? '-' + one_more : digits.of[65536 - magnitude / 10];
        digits.of[65536 - magnitude] = minus + (digit << (8 * (minus >> 56))) + one_more;
        if (magnitude <= 32767) {
            digits.of[magnitude] = shorter + (digit << (8 * (shorter >> 56))) + one_more;
        }
    }
    struct {
        std::uint64_t of[65536][2];  // as vertex_number: first, then second
    } texts;
    for (std::size_t value = 0; value < 65536; ++value) {
        const std::uint64_t count = digits.of[value] >> 56;
        const std::uint64_t text = digits.of[value] - (count << 56);
        texts.of[value][0] = text + (std::uint64_t{' '} << (8 * count)) + ((count + 1) << 56);
        texts.of[value][1] =
            text + (std::uint64_t{'\r'} << (8 * count)) + (std::uint64_t{'\n'} << (8 * count + 8));
    }
    if constexpr (std::endian::native == std::endian::big) {
        for (auto& pair : texts.of) {
            pair[0] = __builtin_bswap64(pair[0]);
            pair[1] = __builtin_bswap64(pair[1]);
        }
    }
    return std::bit_cast<std::array<vertex_number, 65536>>(texts);
}();

void select_pen(std::int16_t number)
{
    pen.color = number;
}

}  // namespace polyxy
