// The grammar of HPGL as this reader takes it, each rule written once and
// read through a source (hpgl_sources.h): by request while requests are
// counted, straight out of the block after that. A rule asks its source for
// a byte, gives one back, or asks where a run of a class ends; it never
// knows where the bytes come from, nor where they end. Internal to the
// reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "conversion_state.h"
#include "hpgl_rules.h"
#include "hpgl_sources.h"
#include "mnemonic_codes.h"
#include "token_number.h"

namespace polyxy {

// A label with no ETX among this many characters is skipped to its terminator.
inline constexpr std::size_t longest_label = 256;

// The next mnemonic's instruction code. Whatever is not a letter is dropped
// on the way; the second character need not be a letter, and blanks before
// it are passed over. An ETB stands for a mnemonic of code 0, and takes its
// second character all the same. The common mnemonic, a letter and a byte
// that is no blank, is asked of the source in one question.
template <class Source> [[gnu::always_inline]] inline int get_hpgl_command(Source& in)
{
    int code = CODE_OTHER;
    if (in.mnemonic_whole(code)) [[likely]] {
        return code;
    }
    unsigned first = in.get(skipping_mode);
    while (!is_letter(static_cast<char>(first)) && first != static_cast<unsigned char>(ETB)) {
        first = in.get(skipping_mode);
    }
    const unsigned second = in.get(skipping_mode);
    if (first == static_cast<unsigned char>(ETB)) {
        return CODE_OTHER;
    }
    return code_of_mnemonic(static_cast<char>(first), static_cast<unsigned char>(second));
}

// The rest of an instruction without a handler, up to and including its
// terminator; a line feed is a blank here, and passed over.
template <class Source> [[gnu::always_inline]] inline void get_chars_until_new_inst(Source& in)
{
    in.template take_until<CLASS_STOP>(skipping_mode, unlimited);
}

// Whether a parameter follows: a digit or '-', which stays unread. A
// terminator met instead is consumed; anything else stays for the next
// mnemonic search.
template <class Source> [[gnu::always_inline]] inline bool peek_at_arg_list(Source& in)
{
    const unsigned c = in.get(skipping_mode);
    if (in_class(static_cast<unsigned char>(c), CLASS_TERMINATOR)) {
        return false;
    }
    in.unget();
    return in_class(static_cast<unsigned char>(c), CLASS_PARAMETER);
}

// The rest of a parameter token from the byte `c` just got in raw mode,
// `length` characters of it given to `text` already, by the rule of
// get_value(); returns the token's length.
template <class Source, class Text>
inline std::size_t rest_of_value(Source& in, unsigned c, std::size_t length, Text& text)
{
    for (;;) {
        const token_class kind = class_of(static_cast<unsigned char>(c));
        if (kind == TOKEN_PART) [[likely]] {
            if (length == token_capacity) {
                error("String buffer space exceeded");
                return length;
            }
            c = rest_of_token(in, token_capacity - length, length, text).byte;
            continue;
        }
        if (kind == TOKEN_END) [[likely]] {  // the common end, tested first
            return length;
        }
        if (kind == TOKEN_SPACE) {
            do {
                c = in.get(raw_mode);
            } while (class_of(static_cast<unsigned char>(c)) == TOKEN_SPACE);
            if (length > 0 && starts_value_after_space(static_cast<char>(c))) {
                in.unget();
                return length;
            }
            continue;
        }
        in.unget();  // a letter, which starts the next instruction
        return length;
    }
}

// Reads the next parameter token, giving its characters to `text` in the
// pieces they are read in, and returns how many there were (at most
// token_capacity). A token ends at a comma, a terminator or a NUL, which is
// consumed, or before a letter. Spaces never enter it: before its first
// character they are passed over; after one, a byte that can start a value
// ends the token and stays, to start the next value ("10 20"), and anything
// else goes on as if the spaces were not there. A character past the limit
// is reported and dropped, and what follows it is read as what comes next.
// The common token, a short one whole and then a comma or a terminator, is
// asked of the source in one question; the rule goes on out of line from
// wherever that leaves it.
template <class Source, class Text>
[[gnu::always_inline]] inline std::size_t get_value(Source& in, Text& text)
{
    std::size_t length = 0;
    token_end end{};
    if (in.short_token_whole(text, length, end)) [[likely]] {
        if (end.kind == TOKEN_END) [[likely]] {
            return length;
        }
    } else {
        end.byte = in.get(raw_mode);
    }
    // By value, so that nothing of the common path lives in memory.
    const unsigned c = end.byte;
    const auto [rest, taken] = in.detour([c, length, text](auto& source) mutable {
        const std::size_t all = rest_of_value(source, c, length, text);
        return std::pair{text, all};
    });
    text = rest;
    return taken;
}

// Reads one token and gives its number, wrapped to 16 bits; an empty token
// is reported and gives 0.
template <class Source>
[[gnu::always_inline]] inline void pick_out_val(Source& in, std::int16_t& value)
{
    token_number number;
    if (get_value(in, number) == 0) {
        error("Can't get numeric argument");
        value = 0;
        return;
    }
    value = number.value();
}

// A pair: the y value is read even when the x token was empty or ended by a
// terminator.
template <class Source>
[[gnu::always_inline]] inline void set_point(Source& in, std::int16_t& x, std::int16_t& y)
{
    pick_out_val(in, x);
    pick_out_val(in, y);
}

// Reads a parameter list pair by pair and hands each pair to `sink`, of a
// type of the pen's: room() before each pair and pair(x, y) for it.
// Returns whether the list had a pair.
template <class Source, class Sink>
[[gnu::always_inline]] inline bool read_pair_list(Source& in, Sink& sink)
{
    bool took = false;
    for (;;) {
        // The common pairs, as many as follow one another, are asked of the
        // source in one question. Each begins with a digit, where the list
        // goes on anyway.
        took |= in.short_pairs(sink);
        if (!peek_at_arg_list(in)) {
            return took;
        }
        std::int16_t x = 0;
        std::int16_t y = 0;
        set_point(in, x, y);
        sink.room();
        sink.pair(x, y);
        took = true;
    }
}

// Label text: up to its ETX, taken in raw mode; a label with no ETX among
// its first characters is passed over to the next terminator instead.
template <class Source> [[gnu::always_inline]] inline void rip_off_label(Source& in)
{
    if (in.template take_until<CLASS_ETX>(raw_mode, longest_label) !=
        static_cast<unsigned char>(ETX)) {
        get_chars_until_new_inst(in);
    }
}

}  // namespace polyxy
