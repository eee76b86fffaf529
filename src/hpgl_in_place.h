// Reading in place: once requests are no longer counted, the reader takes
// tokens, pairs and mnemonics straight out of the input block, without a
// request per byte, and gives the pairs of a list to a pen "sink" inlined at
// compile time. Each in-place reader does exactly what reading by request
// would, or declines, having consumed nothing, and the caller reads by
// request; so anything unusual, and the last bytes of the input, take the
// long way.
#pragma once

#include <cstddef>
#include <cstdint>

#include "conversion_state.h"
#include "hpgl_input.h"
#include "hpgl_rules.h"
#include "hpgl_simd.h"

namespace polyxy {

// True until the first plot instruction: until then every character is a
// request that counts towards the not-HPGL verdict, so nothing is read in place.
[[gnu::always_inline]] inline bool counting_requests()
{
    return seemsHPGL == 0;
}

// In-place readers want this many bytes ahead of the read position; less
// only at the end of the input. Enough, in blocks of the usual size, for a
// label's 256 characters and the byte after them.
inline constexpr std::ptrdiff_t lookahead =
    input_stream::block_size / 2 < 320 ? input_stream::block_size / 2 : 320;
#if POLYXY_SIMD
static_assert(lookahead >= pair_window, "a window of pairs must fit what is kept ahead");
#endif

// Carries the unread rest of the block to its front and reads behind it, so
// that no token, mnemonic or label within its limits straddles the end of a
// block. Called where fewer than `lookahead` bytes are left.
void top_up_input();

[[gnu::always_inline]] inline void keep_ahead()
{
    if (hpglfile.end - hpglfile.next < lookahead) {
        top_up_input();
    }
}

// Where the run of blanks at `at` ends, `end` at the latest.
[[gnu::always_inline]] inline const unsigned char* past_blanks(const unsigned char* at,
                                                               const unsigned char* end)
{
    while (at != end && is_blank(*at)) {
        ++at;
    }
    return at;
}

// The parameter token at `at`, read as reading it by request would and
// without a message: spaces, an optional '-', digits, then anything that
// belongs to the token, ended as a token is ended. Stores its value and
// returns where reading goes on, or nullptr for a token it does not take
// (one that starts otherwise, is empty, too long, or runs to `end`).
// Relies on the NUL behind the block's last byte and the room after it.
[[gnu::always_inline]] inline const unsigned char*
take_token(const unsigned char* at, const unsigned char* end, std::int16_t& value)
{
    while (*at == ' ') {
        ++at;
    }
    const unsigned char* const start = at;
    const bool negative = *at == '-';
    at += negative ? 1 : 0;
    // Most tokens are a run of up to seven digits and the comma or
    // terminator that ends it.
    const std::uint64_t values = digit_values(text_word(at));
    const unsigned length = digit_run_length(values);
    if (length == 0 && !negative) {
        return nullptr;
    }
    std::uint32_t magnitude = digits_value(values, length);
    at += length;
    if (length == 8) [[unlikely]] {
        at = add_digit_run(at, magnitude);
    }
    if (class_of(*at) == TOKEN_END) [[likely]] {
        if (at == end || (length == 8 && at - start > token_capacity)) {
            return nullptr;
        }
        value = wrap_to_16_bits(magnitude, negative);
        return at + 1;
    }
    while (class_of(*at) == TOKEN_PART) {
        ++at;
    }
    if (at - start > token_capacity || at >= end) {
        return nullptr;
    }
    switch (class_of(*at)) {
    case TOKEN_END: ++at; break;
    case TOKEN_SPACE: {
        const unsigned char* past = at;
        while (*past == ' ') {
            ++past;
        }
        if (past >= end) {
            return nullptr;
        }
        const token_class kind = class_of(*past);
        if (kind == TOKEN_END) {
            at = past + 1;
        } else if (kind == TOKEN_LETTER || starts_value_after_space(static_cast<char>(*past))) {
            at = past;
        } else {
            return nullptr;  // the token goes on behind the spaces
        }
        break;
    }
    default: break;  // a letter starts the next instruction
    }
    value = wrap_to_16_bits(magnitude, negative);
    return at;
}

// Where a parameter list stands at `at` after its blanks.
enum class list_step {
    parameter,  // a parameter starts here
    ended,      // the list has ended; a terminator that ended it is consumed
    unknown,    // the blanks run to the end of what is read
};

[[gnu::always_inline]] inline list_step look_at_list(const unsigned char*& at,
                                                     const unsigned char* end)
{
    // A list starts with a parameter, as a rule, and blanks come in runs:
    // each is one test in the order they are met.
    for (;;) {
        list_class kind = list_class_of(*at);
        if (kind == LIST_PARAMETER) {
            return list_step::parameter;
        }
        while (kind == LIST_BLANK) {
            kind = list_class_of(*++at);
        }
        if (ends_list(kind)) {
            at += list_end_length(kind);
            return list_step::ended;
        }
        if (kind == LIST_PARAMETER) {
            return list_step::parameter;
        }
        // The NUL behind the block's last byte is a blank too.
        if (at == end) {
            return list_step::unknown;
        }
        ++at;
    }
}

// The code of the mnemonic at `at`, after any blanks but a NUL, taken in
// place, or -1, having consumed nothing, where it is not the usual letter
// and next byte that is not a blank. Relies on the NUL behind the block's
// last byte, which may be the end.
[[gnu::always_inline]] inline int take_mnemonic(const unsigned char*& at)
{
    const int code = mnemonic_at(at);
    if (code >= 0) [[likely]] {
        at += 2;
        return code;
    }
    // Blanks after a terminator are common too.
    const unsigned char* first = at;
    while (list_class_of(*first) == LIST_BLANK) {
        ++first;
    }
    if (first == at) {
        return -1;
    }
    const int after_blanks = mnemonic_at(first);
    if (after_blanks >= 0) {
        at = first + 2;
    }
    return after_blanks;
}

// Where the cursor stands while requests are counted: on NULs of its own,
// the end of what it has, where every in-place reader declines.
extern const unsigned char parked_input[];

// The read position, held in registers while the instruction loop runs pen
// instructions one after another. load() takes it from the input stream,
// store() gives it back, around any reader that is not inline. While
// requests are counted it is parked instead, so that the in-place readers
// need no test of their own.
struct input_cursor {
    const unsigned char* at;
    const unsigned char* end;

    [[gnu::always_inline]] void load()
    {
        if (counting_requests()) [[unlikely]] {
            at = parked_input;
            end = parked_input;
        } else {
            at = hpglfile.next;
            end = hpglfile.end;
        }
    }

    [[gnu::always_inline]] void store() const
    {
        if (at != parked_input) [[likely]] {
            hpglfile.next = at;
        }
    }

    // Tops the block up where fewer than `lookahead` bytes are left in it.
    [[gnu::always_inline]] void keep_ahead()
    {
        if (end - at < lookahead) [[unlikely]] {
            store();
            top_up_input();
            load();
        }
    }
};

// The code of the next mnemonic, taken in place, or -1, having consumed
// nothing, where get_hpgl_command is to read it. A mnemonic needs no more
// than the NUL behind the last byte read: one that runs into it takes the
// long way, which reads ahead.
[[gnu::always_inline]] inline int take_instruction_code(input_cursor& in)
{
    return take_mnemonic(in.at);
}

#if POLYXY_SIMD
// A pair's numbers are read as the 8 bytes that end with each: as far as 7
// bytes before where reading stands, which the carry room always holds.
static_assert(static_cast<std::ptrdiff_t>(input_stream::carry_room) - lookahead >= 7);

// Takes the plain pairs (see plain_pair_in) of a long list at `at`, where a
// parameter starts, a window at a time, while a window's bytes are there,
// and hands them to `sink`. Returns where reading goes on: at the first pair
// not taken.
template <class Sink>
[[gnu::always_inline]] inline const unsigned char*
take_plain_windows(const unsigned char* at, const unsigned char* end, Sink& sink)
{
    static_assert(Sink::pairs_per_room >= pairs_per_window);
    while (end - at >= pair_window) {
        sink.room();
        const window_classes classes = classify_window<4>(at);
        unsigned taken = 0;
        do {
            std::int16_t x = 0;
            std::int16_t y = 0;
            const unsigned pair_end = plain_pair_in(at, classes, taken, x, y);
            if (pair_end == 0) {
                return at + taken;
            }
            taken = pair_end;
            sink.pair(x, y);
        } while (taken <= last_pair_start);
        at += taken;
        if (!starts_parameter(static_cast<char>(*at))) {
            break;
        }
    }
    return at;
}
#endif

// Takes the pairs of a parameter list in place, for as long as they take,
// and hands them to `sink` (see read_pair_list). Returns where the list
// stands where it stopped: at a pair it does not take, at its end, or at
// blanks that run to the end of the input read so far.
template <class Sink>
[[gnu::always_inline]] inline list_step read_pairs_in_place(input_cursor& in, Sink& sink,
                                                            bool& took)
{
    for (;;) {
        const list_step step = look_at_list(in.at, in.end);
        if (step != list_step::parameter) {
            return step;
        }
        std::int16_t x = 0;
        std::int16_t y = 0;
        const unsigned char* after = nullptr;
#if POLYXY_SIMD
        // The first pair of a list from a look at 16 bytes, too few for
        // most of the unusual ones.
        if (in.end - in.at >= pair_window) {
            const unsigned taken = plain_pair_in<false>(in.at, classify_window<1>(in.at), 0, x, y);
            if (taken != 0) {
                after = in.at + taken;
            }
        }
        if (after == nullptr)
#endif
        {
            after = take_token(in.at, in.end, x);
            if (after != nullptr) {
                after = take_token(after, in.end, y);
            }
            if (after == nullptr) {
                return step;
            }
        }
        sink.room();
        sink.pair(x, y);
        took = true;
        // A list of one pair is common: one look says so, and one that
        // does not go on at once is looked at again from here.
        const list_class next = list_class_of(*after);
        if (next != LIST_PARAMETER) {
            in.at = after;
            if (ends_list(next)) {
                in.at += list_end_length(next);
                return list_step::ended;
            }
            continue;
        }
#if POLYXY_SIMD
        // A list that goes on at once is long, as a rule. One whose pairs
        // the windows do not take (numbers of eight digits, say) tries them
        // at every pair all the same: a flag to say so costs more on the
        // common lists than it saves on those.
        after = take_plain_windows(after, in.end, sink);
#endif
        in.at = after;
        in.keep_ahead();
    }
}

// Reads a parameter list pair by pair and hands each pair to `sink`, of a
// type of the pen's: given room() before each pair (or before a window of
// them) and pair(x, y) for it; store()d before, and load()ed after, any
// reader that is not inline, as `in` is. Returns whether the list had a pair.
template <class Sink>
[[gnu::always_inline]] inline bool read_pair_list(input_cursor& in, Sink& sink)
{
    bool took = false;
    for (;;) {
        if (read_pairs_in_place(in, sink, took) == list_step::ended) {
            return took;
        }
        in.store();
        sink.store();
        const bool more = peek_at_arg_list();
        if (more) {
            set_point(xval, yval);
        }
        in.load();
        sink.load();
        if (!more) {
            return took;
        }
        sink.room();
        sink.pair(xval, yval);
        took = true;
    }
}

}  // namespace polyxy
