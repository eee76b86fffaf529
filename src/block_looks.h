// The reader's questions of many bytes that one look at the block answers:
// the common token whole, the common pairs of a list, the common mnemonic.
// Each answers only where all it looks at stands in the block; it then
// consumes what it takes by moving the read position, and otherwise takes
// nothing, leaving the rule to read byte by byte. Internal to the reader.
#pragma once

#include <cstddef>
#include <cstdint>

#include "block_cursor.h"
#include "decimal_digits.h"
#include "hpgl_rules.h"
#include "mnemonic_codes.h"
#include "pair_look.h"
#include "token_number.h"

namespace polyxy {

// The common token, an optional '-' and 1 to 7 digits (short_token), whole
// from the read position of `in` on, where the byte after it stands in the
// block: consumes it and the byte after it, gives its number in `number`
// and that byte with its class in `end`, and returns the token's length.
// Otherwise returns 0 and takes nothing.
[[gnu::always_inline]] inline unsigned take_short_token(block_cursor& in, std::uint32_t& number,
                                                        token_end& end)
{
    const unsigned taken = short_token(in.at, number);
    const unsigned char* const after = in.at + taken;
    if (taken != 0 && after < in.end) [[likely]] {
        in.at = after + 1;
        end = ended_by(*after);
        return taken;
    }
    return 0;
}

// The common pairs (short_pair) from the read position of `in` on, as many
// as follow one another where the byte after each stands in the block (an
// ender may be known only by the byte after it): each is consumed with its
// ends and handed to `sink` as read_pair_list hands a pair. Returns whether
// there was one.
template <class Sink>
[[gnu::always_inline]] inline bool take_short_pairs(block_cursor& in, Sink& sink)
{
    const unsigned char* const start = in.at;
    // Where a list ends, the look is not taken, nor where the next token
    // has a sign: there it would cost more than the token rule does.
    while (is_digit(static_cast<char>(*in.at))) {
        std::uint32_t x = 0;
        std::uint32_t y = 0;
        const unsigned taken = short_pair(in.at, x, y);
        if (taken == 0 || taken >= static_cast<std::size_t>(in.end - in.at)) [[unlikely]] {
            break;
        }
        in.at += taken;
        sink.room();
        sink.pair(wrap_to_16_bits(x, false), wrap_to_16_bits(y, false));
    }
    return in.at != start;
}

// The common mnemonic, a letter and a byte that is no blank, from the read
// position of `in` on, where both stand in the block: consumes them and
// gives their code. Otherwise returns false and takes nothing.
[[gnu::always_inline]] inline bool take_mnemonic(block_cursor& in, int& code)
{
    if (in.end - in.at < 2) [[unlikely]] {
        return false;
    }
    const auto first = static_cast<char>(in.at[0]);
    const unsigned char second = in.at[1];
    if (!is_letter(first) || is_blank(second)) [[unlikely]] {
        return false;
    }
    in.at += 2;
    code = code_of_mnemonic(first, second);
    return true;
}

}  // namespace polyxy
