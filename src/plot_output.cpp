#include "plot_output.h"

#include <array>
#include <cstring>
#include <string_view>

#include "hpgl_input.h"

namespace polyxy {

namespace {

constexpr std::string_view line_end = "\r\n";
constexpr std::string_view break_line = "1e307 1e307\r\n";

// A label with no ETX among this many characters is skipped to its terminator.
constexpr int longest_label = 256;

// Hands the first `count` bytes gathered to the sink and keeps the rest.
void write_out(std::size_t count)
{
    if (count != 0 && !xytabfile.write_failed) {
        xytabfile.write_failed = !xytabfile.sink->write(xytabfile.block, count);
    }
    xytabfile.length -= count;
    std::memmove(xytabfile.block, xytabfile.block + count, xytabfile.length);
}

// Makes room for one more line: every line fits in the spill room, so a
// block is handed over once a line has reached past it.
[[gnu::always_inline]] inline void make_room()
{
    if (xytabfile.length >= output_stream::block_size) {
        write_out(output_stream::block_size);
    }
}

// The text of a 16-bit value as a vertex line has it, with its length in the
// last byte. Eight bytes, so that one fixed-size copy moves a whole number.
struct decimal_text {
    char digits[7];
    std::uint8_t length;
};

// Every 16-bit value's text, indexed by the value's 16 bits, so that turning
// a coordinate into text is one load and one store. 512 KiB, filled once per
// process by prepare_vertex_writer().
std::array<decimal_text, 65536> decimal_texts;

// Writes the text of `value` at `at`, and 8 bytes in all; returns the end of the text.
char* put_int16(char* at, std::int16_t value)
{
    const decimal_text& text = decimal_texts[static_cast<std::uint16_t>(value)];
    std::memcpy(at, &text, sizeof text);
    return at + text.length;
}

// Room a vertex line needs in the block: "-32768 -32768", the line end, and
// what put_int16 writes past the end of the second number.
constexpr std::size_t vertex_line_room = 6 + 1 + sizeof(decimal_text) + line_end.size();
// Every pair of a window takes at least 4 bytes of it ("1,2,"), so a window
// writes at most this many lines.
constexpr std::size_t lines_per_window = (last_pair_start + 4) / 4;
static_assert(lines_per_window * vertex_line_room <= output_stream::spill_room &&
              break_line.size() <= output_stream::spill_room);

// Writes one vertex line, "x y" and CR LF, at `start`, which has
// vertex_line_room bytes; returns its length.
[[gnu::always_inline]] inline std::size_t put_vertex(unsigned char* start, std::int16_t x,
                                                     std::int16_t y)
{
    char* at = put_int16(reinterpret_cast<char*>(start), x);
    *at++ = ' ';
    at = put_int16(at, y);
    std::memcpy(at, line_end.data(), line_end.size());
    at += line_end.size();
    return static_cast<std::size_t>(at - reinterpret_cast<char*>(start));
}

void write_vertex(std::int16_t x, std::int16_t y)
{
    make_room();
    xytabfile.length += put_vertex(xytabfile.block + xytabfile.length, x, y);
}

// Writes the break line that ends a stroke.
void write_break()
{
    make_room();
    std::memcpy(xytabfile.block + xytabfile.length, break_line.data(), break_line.size());
    xytabfile.length += break_line.size();
}

std::int16_t wrapping_add(std::int16_t a, std::int16_t b)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(a + b));
}

// Moves the pen to a parameter pair, as a position or, when `relative`, as an
// offset.
void move_pen(bool relative, std::int16_t x, std::int16_t y)
{
    if (relative) {
        pen.x = wrapping_add(pen.x, x);
        pen.y = wrapping_add(pen.y, y);
    } else {
        pen.x = x;
        pen.y = y;
    }
}

void write_pen_vertex()
{
    write_vertex(pen.x, pen.y);
}

// trace_pairs for the plain pairs at the read position, taken straight out of
// the input block: the read position, the pen and the output length stay in
// registers, since every store into the output block could otherwise change
// them as far as the compiler knows. Returns whether it took any.
template <bool relative, bool draws>
[[gnu::always_inline]] inline bool trace_plain_pairs_as()
{
#if defined(__SSE2__)
    const unsigned char* const first = hpglfile.next;
    const unsigned char* const end = hpglfile.end;
    const unsigned char* at = first;
    std::int16_t x = pen.x;
    std::int16_t y = pen.y;
    std::size_t length = xytabfile.length;
    bool list_goes_on = true;
    while (list_goes_on && end - at >= pair_window) {
        // A window's pairs all fit the spill room, so the block is handed
        // over, when full, before a window rather than before every line.
        if (draws && length >= output_stream::block_size) {
            xytabfile.length = length;
            write_out(output_stream::block_size);
            length = xytabfile.length;
        }
        const window_classes classes = classify_window(at);
        unsigned start = 0;
        do {
            std::int16_t x_param = 0;
            std::int16_t y_param = 0;
            const unsigned after = plain_pair_in(at, classes, start, x_param, y_param);
            if (after == 0) {
                list_goes_on = false;
                break;
            }
            start = after;
            x = relative ? wrapping_add(x, x_param) : x_param;
            y = relative ? wrapping_add(y, y_param) : y_param;
            if (draws) {
                length += put_vertex(xytabfile.block + length, x, y);
            }
        } while (start <= last_pair_start);
        at += start;
    }
    hpglfile.next = at;
    pen.x = x;
    pen.y = y;
    xytabfile.length = length;
    return at != first;
#else
    return false;
#endif
}

// One loop for each way of moving and drawing, so that neither is tested
// pair by pair.
[[gnu::always_inline]] inline bool trace_plain_pairs(bool relative, bool draws)
{
    if (relative) {
        return draws ? trace_plain_pairs_as<true, true>() : trace_plain_pairs_as<true, false>();
    }
    return draws ? trace_plain_pairs_as<false, true>() : trace_plain_pairs_as<false, false>();
}

// Reads a parameter list pair by pair, moving the pen to each pair (by it,
// when `relative`) and writing a vertex for each when `draws`. Returns
// whether the list had a pair.
bool trace_pairs(bool relative, bool draws)
{
    const bool plain = seemsHPGL != 0;
    bool took = false;
    for (;;) {
        // Lists with no pairs at all are common ("PU;"): the first byte
        // tells whether the pair loop is worth setting up.
        if (plain && hpglfile.next != hpglfile.end &&
            (is_digit(static_cast<char>(*hpglfile.next)) || *hpglfile.next == '-') &&
            trace_plain_pairs(relative, draws)) {
            took = true;
        }
        if (!peek_at_arg_list()) {
            return took;
        }
        set_point(xval, yval);
        took = true;
        move_pen(relative, xval, yval);
        if (draws) {
            write_pen_vertex();
        }
    }
}

}  // namespace

void prepare_vertex_writer()
{
    static bool prepared = false;
    if (prepared) {
        return;
    }
    // A decimal counter runs from 0 to 32768, giving each magnitude its
    // positive and its negative text without a division.
    char counter[5] = {'0'};
    int digits = 1;
    for (int magnitude = 0; magnitude <= 32768; ++magnitude) {
        if (magnitude <= 32767) {
            decimal_text& positive = decimal_texts[static_cast<std::uint16_t>(magnitude)];
            std::memcpy(positive.digits, counter, static_cast<std::size_t>(digits));
            positive.length = static_cast<std::uint8_t>(digits);
        }
        if (magnitude != 0) {
            decimal_text& negative = decimal_texts[static_cast<std::uint16_t>(-magnitude)];
            negative.digits[0] = '-';
            std::memcpy(negative.digits + 1, counter, static_cast<std::size_t>(digits));
            negative.length = static_cast<std::uint8_t>(digits + 1);
        }
        int at = digits - 1;
        while (at >= 0 && counter[at] == '9') {
            counter[at--] = '0';
        }
        if (at >= 0) {
            ++counter[at];
        } else {
            std::memmove(counter + 1, counter, static_cast<std::size_t>(digits));
            counter[0] = '1';
            ++digits;
        }
    }
    prepared = true;
}

int close_output()
{
    write_out(xytabfile.length);
    const int closed = xytabfile.sink->close();
    return (closed != 0 || xytabfile.write_failed) ? 1 : 0;
}

namespace {

// How the parameter pairs of a pen instruction move the pen, and whether
// they draw.
struct pair_mode {
    bool relative;
    bool draws;
};

// What each pen instruction does before its parameters.

// PA: pen moves to each pair; a vertex is written for each while the pen draws.
pair_mode start_PA()
{
    pen.relative = 0;
    ++seemsHPGL;
    if (pen.state == PEN_JUST_DOWN) {
        pen.state = PEN_DRAWING;
    }
    return {false, pen.state == PEN_DRAWING};
}

// PR: each pair is an offset from the current position, wrapping at 16 bits.
pair_mode start_PR()
{
    ++seemsHPGL;
    if (pen.state == PEN_JUST_DOWN) {
        pen.state = PEN_DRAWING;
    }
    pen.relative = 1;
    return {true, pen.state != PEN_UP};
}

// PU ends the stroke. A pen lowered and lifted without moving leaves its
// vertex twice, so that the stroke still has two ends. Moves with the pen up
// write nothing. Not a plot instruction for the not-HPGL test.
pair_mode start_PU()
{
    if (pen.state == PEN_JUST_DOWN) {
        write_pen_vertex();
    }
    if (pen.state != PEN_UP) {
        write_break();
    }
    pen.state = PEN_UP;
    return {pen.relative != 0, false};
}

// PD starts a stroke at the current position, whatever the state (so a PD
// while drawing repeats the vertex), then draws to each pair; with a pair,
// the pen is drawing afterwards.
pair_mode start_PD()
{
    ++seemsHPGL;
    write_pen_vertex();
    pen.state = PEN_JUST_DOWN;
    return {pen.relative != 0, true};
}

bool starts_number(unsigned char c)
{
    return is_digit(static_cast<char>(c)) || c == '-';
}

}  // namespace

void PA_comm()
{
    const pair_mode mode = start_PA();
    trace_pairs(mode.relative, mode.draws);
}

void PR_comm()
{
    const pair_mode mode = start_PR();
    trace_pairs(mode.relative, mode.draws);
}

void PU_comm()
{
    const pair_mode mode = start_PU();
    trace_pairs(mode.relative, mode.draws);
}

void PD_comm()
{
    const pair_mode mode = start_PD();
    if (trace_pairs(mode.relative, mode.draws)) {
        pen.state = PEN_DRAWING;
    }
}

int run_pen_instructions()
{
    for (;;) {
        // The mnemonic as get_hpgl_command takes it in place, where the block
        // has room for windows of pairs behind it.
        const unsigned char* at = hpglfile.next;
        const unsigned char* const end = hpglfile.end;
        while (at != end && is_blank(*at)) {
            ++at;
        }
        hpglfile.next = at;
        if (end - at < pair_window || !is_letter(static_cast<char>(at[0])) || is_blank(at[1])) {
            return no_instruction_read;
        }
        const std::size_t letter = (at[0] | 0x20U) - 'a';
        const int code = mnemonic_codes[letter * 256 + at[1]];
        hpglfile.next = at + 2;
        pair_mode mode{};
        switch (code) {
        case CODE_PA: mode = start_PA(); break;
        case CODE_PR: mode = start_PR(); break;
        case CODE_PU: mode = start_PU(); break;
        case CODE_PD: mode = start_PD(); break;
        default: return code;
        }
        bool took = starts_number(*hpglfile.next) && trace_plain_pairs(mode.relative, mode.draws);
        // The list has ended where blanks and then a letter or a terminator
        // (consumed) follow, as peek_at_arg_list finds; anything else is
        // read on the long way.
        at = hpglfile.next;
        while (at != end && is_blank(*at)) {
            ++at;
        }
        if (at != end && is_letter(static_cast<char>(*at))) {
            hpglfile.next = at;
        } else if (at != end && is_terminator(static_cast<char>(*at))) {
            hpglfile.next = at + 1;
        } else {
            hpglfile.next = at;
            took = trace_pairs(mode.relative, mode.draws) || took;
        }
        if (code == CODE_PD && took) {
            pen.state = PEN_DRAWING;
        }
    }
}

// Label text is free text: it is read raw, so its letters are never taken for
// instructions, up to ETX. A label with no ETX in its first 256 characters is
// passed over to the next terminator instead.
void rip_off_label()
{
    char c = '\0';
    for (int taken = 0; taken < longest_label && c != ETX; ++taken) {
        c = get_char(raw_mode);
    }
    if (c != ETX) {
        get_chars_until_new_inst();
    }
}

// Each parameter is one value; a terminator after a value does not end the list.
void set_color()
{
    pen.color = 0;
    while (peek_at_arg_list()) {
        pick_out_val(xstring, xval);
        pen.color = xval;
    }
}

}  // namespace polyxy
