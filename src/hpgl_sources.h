// The two sources the grammar (hpgl_grammar.h) reads through. Both give the
// same bytes and answer the same questions; they differ in what a byte
// costs:
//   request_source: every byte is a request of get_char, counted while the
//     not-HPGL verdict is open;
//   block_source: straight out of the input block, nothing counted. It owns
//     the read position and the block end (block_cursor.h), finds runs from
//     the masks of 64 bytes at a time (class_runs.h), and asks the questions
//     answered in one look (block_looks.h): the common pairs of a list, the
//     common token whole, the common mnemonic.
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

#include "block_cursor.h"
#include "block_looks.h"
#include "byte_supply.h"
#include "class_runs.h"
#include "conversion_state.h"
#include "hpgl_rules.h"

namespace polyxy {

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
public:
    [[gnu::always_inline]] explicit block_source(Keeper& keeper) : keeper_(keeper) { load(); }
    block_source(const block_source&) = delete;
    block_source& operator=(const block_source&) = delete;

    [[gnu::always_inline]] unsigned get(int mode)
    {
        for (;;) {
            if (in_.at == in_.end) [[unlikely]] {
                fill();
            }
            const unsigned char c = *in_.at;
            if (!passed_over(mode, c)) [[likely]] {
                ++in_.at;
                return c;
            }
            // Mostly a line end, one or two blanks: passed over without the
            // masks where the byte after them stands in the block.
            if (in_.at + 2 < in_.end) [[likely]] {
                if (!is_blank(in_.at[1])) {
                    in_.at += 2;
                    return in_.at[-1];
                }
                if (!is_blank(in_.at[2])) {
                    in_.at += 3;
                    return in_.at[-1];
                }
            }
            ++in_.at;
            in_.at += run<CLASS_BLANK, false>(in_, unlimited);
        }
    }

    [[gnu::always_inline]] void unget()
    {
        --in_.at;
        // The byte given back is in the block: the next get need not test
        // for its end.
        if (in_.at >= in_.end) {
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
        const unsigned char* const start = in_.at - 1;
        const std::size_t taken = 1 + run<kind, false>(in_, most - 1);
        text.append(start, taken);
        in_.at = start + taken;
        return taken;
    }

    // The common token whole (take_short_token): gives `text` its number and
    // `length` its characters, and the byte after it with its class in
    // `end`. Token characters after the digits, such as a fraction, are
    // taken with it, as many as the token has room for. Otherwise returns
    // false and takes nothing.
    template <class Text>
    [[gnu::always_inline]] bool short_token_whole(Text& text, std::size_t& length, token_end& end)
    {
        if constexpr (requires { text.set(0U); }) {
            std::uint32_t number = 0;
            const unsigned taken = take_short_token(in_, number, end);
            if (taken != 0) [[likely]] {
                text.set(number);
                length = taken;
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

    template <class Sink> [[gnu::always_inline]] bool short_pairs(Sink& sink)
    {
        return take_short_pairs(in_, sink);
    }

    [[gnu::always_inline]] bool mnemonic_whole(int& code) { return take_mnemonic(in_, code); }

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
            const std::size_t passed = run<kind, true>(in_, most - taken - 1);
            in_.at += passed;
            taken += passed;
            if (in_.at != in_.end) {
                return *in_.at++;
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
        in_ = {hpglfile.next, hpglfile.end};
        forget_window();
    }

    [[gnu::always_inline]] void store() const { hpglfile.next = in_.at; }

    // The byte at the end of what the block holds is asked for: the next
    // block is read, or the run ends.
    [[gnu::always_inline]] void fill()
    {
        keeper_.store();
        store();
        refill_input();
        load();
    }

    Keeper& keeper_;
    block_cursor in_;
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
