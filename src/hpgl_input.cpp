#include "hpgl_input.h"

#include <algorithm>
#include <array>
#include <string>

#include "plot_output.h"

namespace polyxy {

namespace {

// After this many requests without a plot instruction the input is rejected.
constexpr std::uint64_t requests_before_verdict = 160;

// How a byte acts inside a parameter token (raw mode).
enum token_class : std::uint8_t {
    TOKEN_PART = 0,    // appended to the token
    TOKEN_END = 1,     // ends the token and is consumed: NUL, comma, terminators
    TOKEN_LETTER = 2,  // ends the token and is pushed back: it starts an instruction
    TOKEN_SPACE = 3,   // a value separator; see get_value
};

constexpr std::array<std::uint8_t, 256> token_classes = [] {
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        if (c == 0 || ch == ',' || is_terminator(ch)) {
            table[static_cast<std::size_t>(c)] = TOKEN_END;
        } else if (is_letter(ch)) {
            table[static_cast<std::size_t>(c)] = TOKEN_LETTER;
        } else if (ch == ' ') {
            table[static_cast<std::size_t>(c)] = TOKEN_SPACE;
        }
    }
    return table;
}();

token_class class_of(char c)
{
    return static_cast<token_class>(token_classes[static_cast<unsigned char>(c)]);
}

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

// Copies the run of TOKEN_PART bytes at the read position straight out of the
// block into `token`, at most `room` of them, and returns how many. This skips
// the per-byte request, so it is only used once request counting has stopped.
int take_token_run(char* token, int room)
{
    const unsigned char* p = hpglfile.next;
    const unsigned char* const limit =
        p + std::min<std::ptrdiff_t>(room, hpglfile.end - hpglfile.next);
    while (p < limit && token_classes[*p] == TOKEN_PART) {
        *token++ = static_cast<char>(*p++);
    }
    const auto taken = static_cast<int>(p - hpglfile.next);
    hpglfile.next = p;
    return taken;
}

// The number at the start of a token: blanks and tabs passed over, an optional
// sign, then decimal digits up to the first other character. Reduced modulo
// 65536 into the signed 16-bit range; no digits at all give 0.
std::int16_t token_number(const char* token)
{
    while (*token == ' ' || *token == '\t') {
        ++token;
    }
    const bool negative = *token == '-';
    if (*token == '-' || *token == '+') {
        ++token;
    }
    // Unsigned arithmetic wraps modulo 2^32, a multiple of 65536, so the low
    // 16 bits stay exact however long the digit run is.
    std::uint32_t magnitude = 0;
    for (; is_digit(*token); ++token) {
        magnitude = magnitude * 10U + static_cast<std::uint32_t>(*token - '0');
    }
    if (negative) {
        magnitude = 0U - magnitude;
    }
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(magnitude));
}

}  // namespace

void count_request()
{
    ++seemsCNT;
    if (seemsCNT > requests_before_verdict) {
        error(std::string("Input file ") + in_file_name + " is not HPGL.");
        throw run_end{1};
    }
}

void refill_input()
{
    const long got = hpglfile.source->read(hpglfile.block, input_stream::block_size);
    if (got > 0) {
        hpglfile.next = hpglfile.block;
        hpglfile.end = hpglfile.block + got;
        hpglfile.block[got] = '\0';
        return;
    }
    if (got < 0) {
        error("Trouble in get_char reading hpglfile file");
    }
    end_of_input();
}

int get_hpgl_command_by_request()
{
    char first = get_char(skipping_mode);
    while (!is_letter(first) && first != ETB) {
        first = get_char(skipping_mode);
    }
    const char mnemonic[3] = {fold_to_upper(first), fold_to_upper(get_char(skipping_mode)), '\0'};
    if (first == ETB) {
        return CODE_OTHER;
    }
    return hash(mnemonic);
}

void get_chars_until_new_inst()
{
    while (!is_terminator(get_char(skipping_mode))) {
    }
}

bool peek_at_arg_list_by_request()
{
    const char c = get_char(skipping_mode);
    if (is_terminator(c)) {
        return false;
    }
    push_back_char();
    return is_digit(c) || c == '-';
}

// Spaces never enter a token. Before its first character they are passed over;
// after it, the character behind them decides: one that can start a number
// ends the token and is pushed back to start the next value (so "10 20" is two
// values), anything else acts as if the spaces were not there.
void get_value(char* buffer)
{
    int length = 0;
    bool after_space = false;
    for (;;) {
        if (seemsHPGL != 0 && !after_space) {
            length += take_token_run(buffer + length, token_capacity - length);
        }
        const char c = get_char(raw_mode);
        const token_class kind = class_of(c);
        if (kind == TOKEN_SPACE) {
            after_space = true;
            continue;
        }
        if (after_space && length > 0 && (is_digit(c) || c == '+' || c == '-' || c == '.')) {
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

void pick_out_val_by_request(char* buffer, std::int16_t& value)
{
    buffer[0] = '\0';
    get_value(buffer);
    if (buffer[0] == '\0') {
        error("Can't get numeric argument");
        value = 0;
        return;
    }
    value = token_number(buffer);
}

}  // namespace polyxy
