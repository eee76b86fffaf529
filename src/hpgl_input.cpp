#include "hpgl_input.h"

#include <cstring>
#include <string>

#include "hpgl_grammar.h"
#include "hpgl_sources.h"

namespace polyxy {

namespace {

// After this many requests without a plot instruction the input is rejected.
constexpr std::uint64_t requests_before_verdict = 160;

// Ends the run the way every finished conversion ends: both streams closed,
// each close checked on its own, exit status 1.
[[noreturn]] void end_of_input()
{
    merrno = hpglfile.source->close();
    if (merrno != 0) {
        error("Trouble in get_char closing hpglfile file");
    }
    merrno = close_output();
    if (merrno != 0) {
        error("Trouble in get_char closing xytabfile file");
    }
    throw run_end{1};
}

// Counts one request while no plot instruction has been met, and rejects the
// input as not HPGL on the 161st.
void count_request()
{
    ++seemsCNT;
    if (seemsCNT > requests_before_verdict) {
        error(std::string("Input file ") + in_file_name + " is not HPGL.");
        throw run_end{1};
    }
}

// Reads from the source once, into the block; a read of nothing, or a
// failed one, ends the input. What ends it is remembered, and acted on only
// once every byte before it has been read. One read, not as many as would
// fill the block: a source that serves a byte at a time is then read as by
// request, which the tests rely on.
void read_block()
{
    unsigned char* const block = hpglfile.block();
    std::size_t length = 0;
    if (!hpglfile.exhausted) {
        const long got = hpglfile.source->read(block, input_stream::block_size);
        if (got > 0) {
            length = static_cast<std::size_t>(got);
        } else {
            hpglfile.exhausted = true;
            hpglfile.read_failed = got < 0;
        }
    }
    hpglfile.next = block;
    hpglfile.end = block + length;
}

// Runs `step` on the source for the mode the reader is in, for the callers
// that hold nothing of their own outside the conversion state.
template <class Step> auto through_source(Step step)
{
    no_keeper keeper;
    if (counting_requests()) {
        request_source<no_keeper> in(keeper);
        return step(in);
    }
    block_source<no_keeper> in(keeper);
    return step(in);
}

}  // namespace

void refill_input()
{
    read_block();
    if (hpglfile.next != hpglfile.end) {
        return;
    }
    if (hpglfile.read_failed) {
        error("Trouble in get_char reading hpglfile file");
    }
    end_of_input();
}

void push_back_char()
{
    // Always possible: a new block is read only when the next byte is asked
    // for, so the byte just read is in the block.
    --hpglfile.next;
}

bool next_byte_is(block_class kind)
{
    if (hpglfile.next == hpglfile.end && !hpglfile.exhausted) {
        read_block();
    }
    return hpglfile.next != hpglfile.end && in_class(*hpglfile.next, kind);
}

char get_char(int mode)
{
    if (counting_requests()) {
        count_request();
    }
    for (;;) {
        if (hpglfile.next == hpglfile.end) {
            refill_input();
        }
        const unsigned char c = *hpglfile.next++;
        if (mode != skipping_mode || !is_blank(c)) {
            return static_cast<char>(c);
        }
    }
}

int hash(const char* mnemonic)
{
    return mnemonic_code(mnemonic[0], mnemonic[1]);
}

int get_hpgl_command()
{
    return through_source([](auto& in) { return get_hpgl_command(in); });
}

void get_chars_until_new_inst()
{
    through_source([](auto& in) { get_chars_until_new_inst(in); });
}

bool peek_at_arg_list()
{
    return through_source([](auto& in) { return peek_at_arg_list(in); });
}

namespace {

// A token's characters, collected as they stand.
struct token_text {
    char* buffer;
    std::size_t length = 0;

    void append(const unsigned char* text, std::size_t count)
    {
        std::memcpy(buffer + length, text, count);
        length += count;
    }
};

}  // namespace

void get_value(char* buffer)
{
    token_text text{buffer};
    through_source([&](auto& in) { get_value(in, text); });
    buffer[text.length] = '\0';
}

void pick_out_val(char* buffer, std::int16_t& value)
{
    // The number is taken from the token as it is read; nothing else reads
    // the buffer.
    buffer[0] = '\0';
    through_source([&](auto& in) { pick_out_val(in, value); });
}

void set_point(std::int16_t& x, std::int16_t& y)
{
    pick_out_val(xstring, x);
    pick_out_val(ystring, y);
}

void rip_off_label()
{
    through_source([](auto& in) { rip_off_label(in); });
}

}  // namespace polyxy
