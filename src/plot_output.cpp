#include "plot_output.h"

#include <bit>

namespace polyxy {

// The digits of a value are those of the value a tenth of it, rounded
// towards zero, and one more. Each value's text is built as one word, first
// byte lowest and its length in the last byte, in few enough steps for
// compilers' limits on constant expressions.
constinit const std::array<vertex_number, 65536> vertex_numbers = []() noexcept {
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
    for (std::uint64_t& text : digits.of) {
        text += (std::uint64_t{' '} << (8 * (text >> 56))) + one_more;
        if constexpr (std::endian::native == std::endian::big) {
            text = __builtin_bswap64(text);
        }
    }
#if defined(__cpp_lib_bit_cast)
    return std::bit_cast<std::array<vertex_number, 65536>>(digits);
#else
    // The C++ library of emscripten 3.1.6 has no std::bit_cast; its compiler
    // has what std::bit_cast is made of.
    return __builtin_bit_cast(std::array<vertex_number, 65536>, digits);
#endif
}();

}  // namespace polyxy
