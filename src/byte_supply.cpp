#include "byte_supply.h"

#include <string>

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
    // Always possible: the grammar gives back only the byte it got last, and
    // a block is read in only when a byte after that one is got or looked
    // at (next_byte_is), which no give-back follows.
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
        if (!passed_over(mode, c)) {
            return static_cast<char>(c);
        }
    }
}

}  // namespace polyxy
