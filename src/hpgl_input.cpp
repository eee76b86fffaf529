#include "hpgl_input.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "hpgl_in_place.h"

namespace polyxy {

namespace {

// After this many requests without a plot instruction the input is rejected.
constexpr std::uint64_t requests_before_verdict = 160;

// A label with no ETX among this many characters is skipped to its terminator.
constexpr int longest_label = 256;

static_assert(lookahead <= input_stream::block_size / 2 &&
              lookahead <= static_cast<std::ptrdiff_t>(input_stream::carry_room));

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

// Reads from the source once, into the block, behind the `kept` bytes that
// stand in front of it; a read of nothing, or a failed one, ends the input.
// What ends it is remembered, and acted on only once every byte before it
// has been read. One read, not as many as would fill the block: a source
// that serves a byte at a time is then read as by request, which the tests
// rely on.
void read_block(std::size_t kept)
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
    hpglfile.next = block - kept;
    hpglfile.end = block + length;
    block[length] = '\0';
}

// Makes the next byte available, or ends the run at end of input.
void refill_input()
{
    read_block(0);
    if (hpglfile.next != hpglfile.end) {
        return;
    }
    if (hpglfile.read_failed) {
        error("Trouble in get_char reading hpglfile file");
    }
    end_of_input();
}

// A character read by get_char goes back into the input; the next request
// reads it again. Always possible: a new block is read only when the next
// character is asked for.
void push_back_char()
{
    --hpglfile.next;
}

// The number at the start of a token of `length` characters: blanks and tabs
// passed over, an optional sign, then decimal digits up to the first other
// character; no digits at all give 0.
std::int16_t token_number(const char* token, int length)
{
    // The token with room behind it for the digit reader's word reads.
    unsigned char text[token_capacity + sizeof(std::uint64_t)] = {};
    std::memcpy(text, token, static_cast<std::size_t>(length));
    const unsigned char* at = text;
    while (*at == ' ' || *at == '\t') {
        ++at;
    }
    const bool negative = *at == '-';
    if (*at == '-' || *at == '+') {
        ++at;
    }
    std::uint32_t magnitude = 0;
    add_digit_run(at, magnitude);
    return wrap_to_16_bits(magnitude, negative);
}

int get_hpgl_command_by_request()
{
    char first = get_char(skipping_mode);
    while (!is_letter(first) && first != ETB) {
        first = get_char(skipping_mode);
    }
    const char second = fold_to_upper(get_char(skipping_mode));
    if (first == ETB) {
        return CODE_OTHER;
    }
    return mnemonic_code(fold_to_upper(first), second);
}

}  // namespace

const unsigned char parked_input[2] = {};

void top_up_input()
{
    if (hpglfile.exhausted) {
        return;
    }
    const auto kept = static_cast<std::size_t>(hpglfile.end - hpglfile.next);
    // Behind the block, the rest is never more than the carry room holds,
    // nor does it overlap where it goes.
    std::memmove(hpglfile.block() - kept, hpglfile.next, kept);
    read_block(kept);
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
    // In place: whatever is not a letter is dropped by the search, and
    // blanks between the letter and the next byte are passed over. An ETB,
    // or a mnemonic that runs to the end of what is read, takes the long way.
    if (!counting_requests()) {
        keep_ahead();
        const unsigned char* at = hpglfile.next;
        const unsigned char* const end = hpglfile.end;
        while (at != end && !is_letter(static_cast<char>(*at)) && *at != ETB) {
            ++at;
        }
        hpglfile.next = at;
        if (at != end && *at != ETB) {
            const unsigned char* const second = past_blanks(at + 1, end);
            if (second != end) {
                const unsigned char pair[2] = {*at, *second};
                hpglfile.next = second + 1;
                return mnemonic_at(pair);
            }
        }
    }
    return get_hpgl_command_by_request();
}

void get_chars_until_new_inst()
{
    if (!counting_requests()) {
        keep_ahead();
        const unsigned char* at = hpglfile.next;
        const unsigned char* const end = hpglfile.end;
#if POLYXY_SIMD
        // Skipped instructions can be long (arcs with decimals, encoded
        // polylines): a look at 16 bytes at a time.
        static_assert(input_stream::scan_room >= 15);
        at = skipped_instruction_end(at, end);
#else
        while (at != end && !ends_skipped_instruction(*at)) {
            ++at;
        }
#endif
        if (at != end) {
            hpglfile.next = at + 1;
            return;
        }
        hpglfile.next = at;
    }
    while (!is_terminator(get_char(skipping_mode))) {
    }
}

bool peek_at_arg_list()
{
    if (!counting_requests()) {
        keep_ahead();
        const unsigned char* at = hpglfile.next;
        const list_step step = look_at_list(at, hpglfile.end);
        hpglfile.next = at;
        if (step != list_step::unknown) {
            return step == list_step::parameter;
        }
    }
    const char c = get_char(skipping_mode);
    if (is_terminator(c)) {
        return false;
    }
    push_back_char();
    return starts_parameter(c);
}

void get_value(char* buffer)
{
    // Spaces never enter a token. Before its first character they are passed
    // over; after it, the character behind them decides: one that can start
    // a value ends the token and is pushed back to start the next value,
    // anything else acts as if the spaces were not there.
    int length = 0;
    bool after_space = false;
    for (;;) {
        const char c = get_char(raw_mode);
        const token_class kind = class_of(static_cast<unsigned char>(c));
        if (kind == TOKEN_SPACE) {
            after_space = true;
            continue;
        }
        if (after_space && length > 0 && starts_value_after_space(c)) {
            push_back_char();
            break;
        }
        after_space = false;
        if (kind == TOKEN_END) {
            break;
        }
        if (kind == TOKEN_LETTER) {
            push_back_char();
            break;
        }
        if (length == token_capacity) {
            // The character is dropped; what follows it is read as what comes next.
            error("String buffer space exceeded");
            break;
        }
        buffer[length++] = c;
    }
    buffer[length] = '\0';
}

void pick_out_val(char* buffer, std::int16_t& value)
{
    if (!counting_requests()) {
        keep_ahead();
        const unsigned char* const after = take_token(hpglfile.next, hpglfile.end, value);
        if (after != nullptr) {
            hpglfile.next = after;
            return;
        }
    }
    buffer[0] = '\0';
    get_value(buffer);
    // A NUL ends a token, so none stands in one.
    const auto length = static_cast<int>(std::strlen(buffer));
    if (length == 0) {
        error("Can't get numeric argument");
        value = 0;
        return;
    }
    value = token_number(buffer, length);
}

void set_point(std::int16_t& x, std::int16_t& y)
{
    pick_out_val(xstring, x);
    pick_out_val(ystring, y);
}

void rip_off_label()
{
    char c = '\0';
    int taken = 0;
    if (!counting_requests()) {
        keep_ahead();
        const auto in_block = std::min<std::ptrdiff_t>(longest_label, hpglfile.end - hpglfile.next);
        const void* const etx = std::memchr(hpglfile.next, ETX, static_cast<std::size_t>(in_block));
        if (etx != nullptr) {
            hpglfile.next = static_cast<const unsigned char*>(etx) + 1;
            return;
        }
        hpglfile.next += in_block;
        taken = static_cast<int>(in_block);
        if (taken != 0) {
            c = static_cast<char>(hpglfile.next[-1]);
        }
    }
    for (; taken < longest_label && c != ETX; ++taken) {
        c = get_char(raw_mode);
    }
    if (c != ETX) {
        get_chars_until_new_inst();
    }
}

}  // namespace polyxy
