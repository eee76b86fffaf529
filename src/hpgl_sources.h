// The two sources the grammar (hpgl_grammar.h) reads through. Both give the
// same bytes and answer the same questions; they differ in what a byte
// costs:
//   request_source: every byte is a request of get_char, counted while the
//     not-HPGL verdict is open;
//   block_source: straight out of the input block, the common pairs of a
//     list each from one look at 16 bytes, the common token whole from one
//     word, the common mnemonic from its two bytes, runs found from the
//     masks of 64 bytes at a time (byte_classes.h), nothing counted.
// The end of what the block holds is the source's business: a byte asked
// for there is read in first, and at the end of the input the run ends.
// Each source takes a `Keeper`, whatever state its caller holds outside the
// conversion state (the pen, in registers): store()d before anything that
// may end the run. Every member of both is inline, and what runs out of
// line (detour) runs on a source of its own: a source's address passed to a
// call would take its keeper's with it, and then the pen and the read
// position would live in memory through the reading loops. Internal to the
// reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "byte_classes.h"
#include "conversion_state.h"
#include "byte_supply.h"
#include "hpgl_rules.h"

namespace polyxy {

// No limit on the bytes a search may pass over.
inline constexpr std::size_t unlimited = static_cast<std::size_t>(-1);

// Gets bytes of `in` in `mode` up to the first of `kind`, or `most` of
// them (at least 1), and returns the last got: what take_until() asks, one
// byte at a time.
template <block_class kind, class Source>
[[gnu::always_inline]] inline unsigned take_until_byte_by_byte(Source& in, int mode,
                                                               std::size_t most)
{
    unsigned c = in.get(mode);
    for (std::size_t taken = 1; taken < most && !in_class(static_cast<unsigned char>(c), kind);
         ++taken) {
        c = in.get(mode);
    }
    return c;
}

// The masks of the window of the block that a run last looked at. They live
// in memory, not in a source, so that they take no registers from the
// paths that do not look at them.
struct window_masks {
    const unsigned char* at;  // the first of the 64 bytes
    class_masks masks;
    std::uint64_t valid;  // the bytes of the window that are input
};
inline window_masks last_window{};

// A token's characters from `in`: gives `text` the byte just got in raw
// mode and the token characters after it, `most` in all at the most (at
// least 1), adds their count to `length`, and returns the byte after them,
// got in raw mode, with its class.
template <class Source, class Text>
[[gnu::always_inline]] inline token_end rest_of_token(Source& in, std::size_t most,
                                                      std::size_t& length, Text& text)
{
    length += in.template rest_of_run<CLASS_PART>(most, text);
    return ended_by(in.get(raw_mode));
}

// A pair with a sign or a fraction in a token, from one look at 32 bytes
// (48 readable): each token an optional '-', 1 to 8 digits and an optional
// fraction ('.' and digits), ended as ends_first_of_pair and
// ends_second_of_pair say. Returns the bytes taken and gives the numbers as
// short_pair() does; else 0.
[[gnu::always_inline]] inline unsigned
pair_with_signs_or_fractions(const unsigned char* at, std::uint32_t& x, std::uint32_t& y)
{
    // A bit past the 32 ends a run of digits that would reach beyond them.
    const std::uint64_t others = non_digits_of_16(at) |
                                 (std::uint64_t{non_digits_of_16(at + 16)} << 16) |
                                 (std::uint64_t{1} << 32);
    // One token from `start`: where its sign and digits begin, how many
    // digits, and where its characters end.
    struct token_shape {
        unsigned sign;
        unsigned digits;
        unsigned end;
    };
    const auto shape = [&](unsigned start) {
        const unsigned sign = at[start] == '-' ? 1U : 0U;
        const auto digits = static_cast<unsigned>(std::countr_zero(others >> (start + sign)));
        unsigned end = start + sign + digits;
        if (at[end] == '.') {
            end += 1 + static_cast<unsigned>(std::countr_zero(others >> (end + 1)));
        }
        return token_shape{sign, digits, end};
    };
    const token_shape first = shape(0);
    if (first.digits - 1 >= 8 || !ends_first_of_pair(at[first.end])) {
        return 0;
    }
    const unsigned y_start = first.end + 1;
    const token_shape second = shape(y_start);
    const unsigned ender = second.digits - 1 < 8 ? ends_second_of_pair(at + second.end) : 0U;
    if (ender == 0) {
        return 0;
    }
    const auto number = [at](unsigned digits_at, const token_shape& token) {
        const std::uint32_t magnitude = number_of_digits_at(at + digits_at, token.digits);
        return (magnitude ^ (0U - token.sign)) + token.sign;
    };
    x = number(first.sign, first);
    y = number(y_start + second.sign, second);
    return second.end + ender;
}

// The common pair, read from one look at 16 bytes: where the text at `at`
// (48 bytes readable), which begins with a digit, is two short tokens (1 to
// 7 digits, the second perhaps a '-' and 1 to 6), each ended as
// ends_first_of_pair and ends_second_of_pair say, returns how many bytes
// those are with their ends and gives the numbers as short_token() does;
// else, where a token has a fraction or a longer signed one follows, what
// pair_with_signs_or_fractions() gives.
[[gnu::always_inline]] inline unsigned short_pair(const unsigned char* at, std::uint32_t& x,
                                                  std::uint32_t& y)
{
    // The bits past the 16 end a run of digits that would reach beyond
    // them, and keep each mask shifted below from being zero, which
    // __builtin_ctz does not take.
    const unsigned others = non_digits_of_16(at) | 0xFFFF0000U;
    const auto x_digits = static_cast<unsigned>(__builtin_ctz(others));
    const unsigned y_start = x_digits + 1;
    const auto y_digits = static_cast<unsigned>(__builtin_ctz(others >> y_start));
    const unsigned y_end = y_start + y_digits;
    unsigned ender = 0;
    const bool x_whole = x_digits - 1 < 7 && ends_first_of_pair(at[x_digits]);
    if (x_whole && y_digits - 1 < 7) [[likely]] {
        ender = ends_second_of_pair(at + y_end);
    }
    if (ender == 0) [[unlikely]] {
        if (x_whole && at[y_start] == '-') {
            // The second token's digits after its sign, from the same look:
            // 7 characters at the most, as in short_token().
            const auto digits = static_cast<unsigned>(__builtin_ctz(others >> (y_start + 1)));
            const unsigned end = y_start + 1 + digits;
            const unsigned signed_ender = digits - 1 < 6 ? ends_second_of_pair(at + end) : 0U;
            if (signed_ender != 0) {
                x = number_of_digits_at(at, x_digits);
                y = 0U - number_of_digits_at(at + y_start + 1, digits);
                return end + signed_ender;
            }
        }
        const bool sign_or_fraction = at[x_digits] == '.' || at[y_start] == '-' || at[y_end] == '.';
        return sign_or_fraction ? pair_with_signs_or_fractions(at, x, y) : 0U;
    }
    x = number_of_digits_at(at, x_digits);
    y = number_of_digits_at(at + y_start, y_digits);
    return y_end + ender;
}

// A keeper for callers that hold nothing outside the conversion state.
struct no_keeper {
    void store() const {}
};

template <class Keeper> class request_source {
public:
    [[gnu::always_inline]] explicit request_source(Keeper& keeper) : keeper_(keeper) {}

    // The next byte, one request; in skipping mode past a run of blanks.
    [[gnu::always_inline]] unsigned get(int mode)
    {
        keeper_.store();
        return static_cast<unsigned char>(get_char(mode));
    }

    // The byte just got goes back, to be got again.
    [[gnu::always_inline]] void unget() { push_back_char(); }

    // Runs `step` on this source: every byte here costs what it costs anyway.
    template <class Step> [[gnu::always_inline]] auto detour(Step step) { return step(*this); }

    // Gives `text` the byte just got in raw mode and the bytes of `kind`
    // after it, `most` in all at the most (at least 1); returns how many.
    // Each byte after the first is a request; the one that ends the run is
    // left for the next.
    template <block_class kind, class Text>
    [[gnu::always_inline]] std::size_t rest_of_run(std::size_t most, Text& text)
    {
        text.append(hpglfile.next - 1, 1);
        std::size_t taken = 1;
        while (taken < most && next_byte_is(kind)) {
            get(raw_mode);
            text.append(hpglfile.next - 1, 1);
            ++taken;
        }
        return taken;
    }

    // By request every byte of a token is a request of its own: the token is
    // never answered whole.
    template <class Text>
    [[gnu::always_inline]] bool short_token_whole(Text& /*text*/, std::size_t& /*length*/,
                                                  token_end& /*end*/)
    {
        return false;
    }

    // Nor is a mnemonic, nor a pair.
    [[gnu::always_inline]] bool mnemonic_whole(int& /*code*/) { return false; }

    template <class Sink> [[gnu::always_inline]] bool short_pairs(Sink& /*sink*/) { return false; }

    // Gets bytes up to the first of `kind`, or `most` of them (at least 1),
    // and returns the last got. `kind` holds no blank.
    template <block_class kind>
    [[gnu::always_inline]] unsigned take_until(int mode, std::size_t most)
    {
        return take_until_byte_by_byte<kind>(*this, mode, most);
    }

private:
    Keeper& keeper_;
};

template <class Keeper> class block_source {
    // How many bytes of a run are looked at one by one before the masks.
    static constexpr std::size_t short_run = 8;

public:
    [[gnu::always_inline]] explicit block_source(Keeper& keeper) : keeper_(keeper) { load(); }
    block_source(const block_source&) = delete;
    block_source& operator=(const block_source&) = delete;

    [[gnu::always_inline]] unsigned get(int mode)
    {
        for (;;) {
            if (at_ == end_) [[unlikely]] {
                fill();
            }
            const unsigned char c = *at_;
            if (!passed_over(mode, c)) [[likely]] {
                ++at_;
                return c;
            }
            // Mostly a line end, one or two blanks: passed over without the
            // masks where the byte after them stands in the block.
            if (at_ + 2 < end_) [[likely]] {
                if (!is_blank(at_[1])) {
                    at_ += 2;
                    return at_[-1];
                }
                if (!is_blank(at_[2])) {
                    at_ += 3;
                    return at_[-1];
                }
            }
            ++at_;
            at_ += run<CLASS_BLANK, false>(unlimited);
        }
    }

    [[gnu::always_inline]] void unget()
    {
        --at_;
        // The byte given back is in the block: the next get need not test
        // for its end.
        if (at_ >= end_) {
            __builtin_unreachable();
        }
    }

    // Runs `step` on this source and hands the read position back to the
    // conversion state after it, for whoever reads next. A run that ends on
    // the way has handed it back already: the block is read in, or the run
    // ends, only after store(). So the source needs no destructor, and the
    // unwinding at the end of a run has no cleanup to run.
    template <class Step> [[gnu::always_inline]] auto finish(Step& step)
    {
        if constexpr (std::is_void_v<decltype(step(*this))>) {
            step(*this);
            store();
        } else {
            const auto result = step(*this);
            store();
            return result;
        }
    }

    // Runs `step` out of line, on a source of its own that starts where this
    // one stands, and goes on where that one stopped: the rare paths of a
    // rule then take no registers from the common ones around them.
    template <class Step> [[gnu::always_inline]] auto detour(Step step)
    {
        keeper_.store();
        store();
        const auto result = out_of_line(step);
        load();
        return result;
    }

    template <block_class kind, class Text>
    [[gnu::always_inline]] std::size_t rest_of_run(std::size_t most, Text& text)
    {
        const unsigned char* const start = at_ - 1;
        const std::size_t taken = 1 + run<kind, false>(most - 1);
        text.append(start, taken);
        at_ = start + taken;
        return taken;
    }

    // The common token, an optional '-' and 1 to 7 digits (short_token),
    // whole from the read position on, where the byte after it stands in
    // the block: gives `text` its number and `length` its characters,
    // consumes it and the byte after it, and gives that byte with its class
    // in `end`. Token characters after the digits, such as a fraction, are
    // taken with it, as many as the token has room for. Otherwise returns
    // false and takes nothing.
    template <class Text>
    [[gnu::always_inline]] bool short_token_whole(Text& text, std::size_t& length, token_end& end)
    {
        if constexpr (requires { text.set(0U); }) {
            std::uint32_t number = 0;
            const unsigned taken = short_token(at_, number);
            const unsigned char* const after = at_ + taken;
            if (taken != 0 && after < end_) [[likely]] {
                text.set(number);
                length = taken;
                at_ = after + 1;
                end = ended_by(*after);
                if (end.kind == TOKEN_PART) [[unlikely]] {
                    // The number is whole; the other characters still count
                    // towards the token's length.
                    end = rest_of_token(*this, token_capacity - taken, length, text);
                }
                return true;
            }
        }
        return false;
    }

    // The common pairs (short_pair) from the read position on, as many as
    // follow one another where the byte after each stands in the block (an
    // ender may be known only by the byte after it): each is consumed with
    // its ends and handed to `sink` as read_pair_list hands a pair. Returns
    // whether there was one.
    template <class Sink> [[gnu::always_inline]] bool short_pairs(Sink& sink)
    {
        const unsigned char* const start = at_;
        // Where a list ends, the look is not taken, nor where the next token
        // has a sign: there it would cost more than the token rule does.
        while (is_digit(static_cast<char>(*at_))) {
            std::uint32_t x = 0;
            std::uint32_t y = 0;
            const unsigned taken = short_pair(at_, x, y);
            if (taken == 0 || taken >= static_cast<std::size_t>(end_ - at_)) [[unlikely]] {
                break;
            }
            at_ += taken;
            sink.room();
            sink.pair(wrap_to_16_bits(x, false), wrap_to_16_bits(y, false));
        }
        return at_ != start;
    }

    // The common mnemonic, a letter and a byte that is no blank, from the
    // read position on, where both stand in the block: consumes them and
    // gives their code. Otherwise returns false and takes nothing.
    [[gnu::always_inline]] bool mnemonic_whole(int& code)
    {
        if (end_ - at_ < 2) [[unlikely]] {
            return false;
        }
        const auto first = static_cast<char>(at_[0]);
        const unsigned char second = at_[1];
        if (!is_letter(first) || is_blank(second)) [[unlikely]] {
            return false;
        }
        at_ += 2;
        code = code_of_mnemonic(first, second);
        return true;
    }

    // Passes over the bytes before the first of `kind` from the masks, each
    // counted towards `most` as raw mode counts them. In skipping mode a run
    // of blanks counts once, so a limited search goes byte by byte there.
    template <block_class kind>
    [[gnu::always_inline]] unsigned take_until(int mode, std::size_t most)
    {
        static_assert((kind & CLASS_BLANK) == 0, "a search for blanks would pass them over");
        if (mode == skipping_mode && most != unlimited) {
            return take_until_byte_by_byte<kind>(*this, mode, most);
        }
        std::size_t taken = 0;
        for (;;) {
            const std::size_t passed = run<kind, true>(most - taken - 1);
            at_ += passed;
            taken += passed;
            if (at_ != end_) {
                return *at_++;
            }
            fill();
        }
    }

private:
    template <class Step> [[gnu::noinline]] static auto out_of_line(Step& step)
    {
        no_keeper nothing;
        block_source<no_keeper> in(nothing);
        return in.finish(step);
    }

    [[gnu::always_inline]] void load()
    {
        at_ = hpglfile.next;
        end_ = hpglfile.end;
        last_window.at = nullptr;  // the block may hold other bytes now
    }

    [[gnu::always_inline]] void store() const { hpglfile.next = at_; }

    // The byte at the end of what the block holds is asked for: the next
    // block is read, or the run ends.
    [[gnu::always_inline]] void fill()
    {
        keeper_.store();
        store();
        refill_input();
        load();
    }

    // How many bytes from `at` on are of `kind` (or, `outside`, are not),
    // up to the end of the window of 64 bytes that holds `at`, and whether
    // the run reaches that end. Bytes past the end of the input read are in
    // no class, nor outside one. The masks of the last window are kept for
    // the next run that falls in it.
    template <block_class kind, bool outside>
    [[gnu::always_inline]] std::size_t run_in_window(const unsigned char* at, bool& to_end) const
    {
        window_masks& window = last_window;
        // Unsigned: a position before the window is far outside it too.
        auto offset =
            reinterpret_cast<std::uintptr_t>(at) - reinterpret_cast<std::uintptr_t>(window.at);
        if (offset >= 64) [[unlikely]] {
            window.at = at;
            window.masks = classify_window(at);
            const auto left = static_cast<std::size_t>(end_ - at);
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

    // How many bytes from the read position on are of `kind` (or, `outside`,
    // are not), `most` at the most, up to the end of the input read: bytes
    // past it are in no class, nor outside one, so a run stops there.
    template <block_class kind, bool outside>
    [[gnu::always_inline]] std::size_t run(std::size_t most)
    {
        // Most runs of a class are short, a fraction or a carriage return
        // after a number: their first bytes are looked at one by one, which
        // costs less than a window's masks. The runs up to a class, the rest
        // of a skipped instruction or a label, are mostly longer.
        std::size_t length = 0;
        if constexpr (!outside) {
            for (; length < short_run && at_ + length < end_; ++length) {
                if (!in_class(at_[length], kind) || length == most) {
                    return length;
                }
            }
        }
        for (;;) {
            bool to_end = false;
            length += run_in_window<kind, outside>(at_ + length, to_end);
            if (!to_end || length >= most) [[likely]] {
                return length < most ? length : most;
            }
        }
    }

    Keeper& keeper_;
    const unsigned char* at_;
    const unsigned char* end_;
};

// Runs `step` on the source the reader is in: by request while requests are
// counted, straight out of the block after that. The one place where that
// choice is made; `keeper` is as the sources take it.
template <class Keeper, class Step>
[[gnu::always_inline]] inline auto through_source(Keeper& keeper, Step step)
{
    if (counting_requests()) {
        request_source<Keeper> in(keeper);
        return step(in);
    }
    block_source<Keeper> in(keeper);
    return in.finish(step);
}

}  // namespace polyxy
