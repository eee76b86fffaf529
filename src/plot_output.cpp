#include "plot_output.h"

#include <algorithm>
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

bool starts_number(unsigned char c)
{
    return is_digit(static_cast<char>(c)) || c == '-';
}

std::int16_t wrapping_add(std::int16_t a, std::int16_t b)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(a + b));
}

// What pen instructions work on, held in locals: the read position, the pen
// and the output length. Every store into the output block could change
// them in memory as far as the compiler knows, so they are taken from the
// conversion state once and handed back before anything else reads it.
struct pen_lane {
    const unsigned char* at;
    std::size_t length;
    pen_record pen;
};

[[gnu::always_inline]] inline pen_lane take_lane()
{
    return {hpglfile.next, xytabfile.length, pen};
}

[[gnu::always_inline]] inline void give_back(const pen_lane& lane)
{
    hpglfile.next = lane.at;
    xytabfile.length = lane.length;
    pen = lane.pen;
}

// Makes room for the lines of one window of pairs, or for one line: they
// fit in the spill room, so a block is handed over once the lines have
// reached past it.
[[gnu::always_inline]] inline void make_room(pen_lane& lane)
{
    if (lane.length >= output_stream::block_size) {
        xytabfile.length = lane.length;
        write_out(output_stream::block_size);
        lane.length = xytabfile.length;
    }
}

[[gnu::always_inline]] inline void write_pen_vertex(pen_lane& lane)
{
    make_room(lane);
    lane.length += put_vertex(xytabfile.block + lane.length, lane.pen.x, lane.pen.y);
}

// Moves the pen to a parameter pair, as a position or, when `relative`, as an
// offset.
[[gnu::always_inline]] inline void move_pen(pen_lane& lane, bool relative, std::int16_t x,
                                            std::int16_t y)
{
    lane.pen.x = relative ? wrapping_add(lane.pen.x, x) : x;
    lane.pen.y = relative ? wrapping_add(lane.pen.y, y) : y;
}

// Writes the break line that ends a stroke.
[[gnu::always_inline]] inline void write_break(pen_lane& lane)
{
    make_room(lane);
    std::memcpy(xytabfile.block + lane.length, break_line.data(), break_line.size());
    lane.length += break_line.size();
}

// trace_pairs for the plain pairs at the lane's read position, taken straight
// out of the input block. Returns whether it took any.
template <bool relative, bool draws>
[[gnu::always_inline]] inline bool trace_plain_pairs_as(pen_lane& lane)
{
#if POLYXY_SIMD
    const unsigned char* const first = lane.at;
    const unsigned char* const end = hpglfile.end;
    const auto move_and_draw = [&](std::int16_t x_param, std::int16_t y_param) {
        move_pen(lane, relative, x_param, y_param);
        if (draws) {
            lane.length += put_vertex(xytabfile.block + lane.length, lane.pen.x, lane.pen.y);
        }
    };
    if (end - lane.at < pair_window) {
        return false;
    }
    // Many lists have one short pair ("PU12,34;"), for which 16 bytes are
    // enough to look at; a first pair running past them is taken below.
    {
        if (draws) {
            make_room(lane);
        }
        std::int16_t x_param = 0;
        std::int16_t y_param = 0;
        const unsigned after =
            plain_pair_in(lane.at, classify_window<1>(lane.at), 0, x_param, y_param);
        if (after != 0) {
            move_and_draw(x_param, y_param);
            lane.at += after;
        }
    }
    bool list_goes_on = starts_number(*lane.at);
    while (list_goes_on && end - lane.at >= pair_window) {
        // A window's pairs all fit the spill room, so room is made once a
        // window rather than once a line.
        if (draws) {
            make_room(lane);
        }
        const window_classes classes = classify_window(lane.at);
        unsigned start = 0;
        do {
            std::int16_t x_param = 0;
            std::int16_t y_param = 0;
            const unsigned after = plain_pair_in(lane.at, classes, start, x_param, y_param);
            if (after == 0) {
                list_goes_on = false;
                break;
            }
            start = after;
            move_and_draw(x_param, y_param);
        } while (start <= last_pair_start);
        lane.at += start;
    }
    return lane.at != first;
#else
    (void)lane;
    return false;
#endif
}

// One loop for each way of moving and drawing, so that neither is tested
// pair by pair.
[[gnu::always_inline]] inline bool trace_plain_pairs(pen_lane& lane, bool relative, bool draws)
{
    if (relative) {
        return draws ? trace_plain_pairs_as<true, true>(lane)
                     : trace_plain_pairs_as<true, false>(lane);
    }
    return draws ? trace_plain_pairs_as<false, true>(lane)
                 : trace_plain_pairs_as<false, false>(lane);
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
        if (plain && hpglfile.next != hpglfile.end && starts_number(*hpglfile.next)) {
            pen_lane lane = take_lane();
            took = trace_plain_pairs(lane, relative, draws) || took;
            give_back(lane);
        }
        if (!peek_at_arg_list()) {
            return took;
        }
        set_point(xval, yval);
        took = true;
        pen_lane lane = take_lane();
        move_pen(lane, relative, xval, yval);
        if (draws) {
            write_pen_vertex(lane);
        }
        give_back(lane);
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
[[gnu::always_inline]] inline pair_mode start_PA(pen_lane& lane)
{
    lane.pen.relative = 0;
    ++seemsHPGL;
    if (lane.pen.state == PEN_JUST_DOWN) {
        lane.pen.state = PEN_DRAWING;
    }
    return {false, lane.pen.state == PEN_DRAWING};
}

// PR: each pair is an offset from the current position, wrapping at 16 bits.
[[gnu::always_inline]] inline pair_mode start_PR(pen_lane& lane)
{
    ++seemsHPGL;
    if (lane.pen.state == PEN_JUST_DOWN) {
        lane.pen.state = PEN_DRAWING;
    }
    lane.pen.relative = 1;
    return {true, lane.pen.state != PEN_UP};
}

// PU ends the stroke. A pen lowered and lifted without moving leaves its
// vertex twice, so that the stroke still has two ends. Moves with the pen up
// write nothing. Not a plot instruction for the not-HPGL test.
[[gnu::always_inline]] inline pair_mode start_PU(pen_lane& lane)
{
    if (lane.pen.state == PEN_JUST_DOWN) {
        write_pen_vertex(lane);
    }
    if (lane.pen.state != PEN_UP) {
        write_break(lane);
    }
    lane.pen.state = PEN_UP;
    return {lane.pen.relative != 0, false};
}

// PD starts a stroke at the current position, whatever the state (so a PD
// while drawing repeats the vertex), then draws to each pair; with a pair,
// the pen is drawing afterwards.
[[gnu::always_inline]] inline pair_mode start_PD(pen_lane& lane)
{
    ++seemsHPGL;
    write_pen_vertex(lane);
    lane.pen.state = PEN_JUST_DOWN;
    return {lane.pen.relative != 0, true};
}

// Starts a pen instruction on the conversion state itself.
template <pair_mode (*start)(pen_lane&)> pair_mode start_in_place()
{
    pen_lane lane = take_lane();
    const pair_mode mode = start(lane);
    give_back(lane);
    return mode;
}

}  // namespace

void PA_comm()
{
    const pair_mode mode = start_in_place<start_PA>();
    trace_pairs(mode.relative, mode.draws);
}

void PR_comm()
{
    const pair_mode mode = start_in_place<start_PR>();
    trace_pairs(mode.relative, mode.draws);
}

void PU_comm()
{
    const pair_mode mode = start_in_place<start_PU>();
    trace_pairs(mode.relative, mode.draws);
}

void PD_comm()
{
    const pair_mode mode = start_in_place<start_PD>();
    if (trace_pairs(mode.relative, mode.draws)) {
        pen.state = PEN_DRAWING;
    }
}

int run_pen_instructions()
{
    pen_lane lane = take_lane();
    const unsigned char* end = hpglfile.end;
    for (;;) {
        // The mnemonic as get_hpgl_command takes it in place, where the block
        // has room for windows of pairs behind it.
        lane.at = past_blanks(lane.at, end);
        if (end - lane.at < pair_window || !is_letter(static_cast<char>(lane.at[0])) ||
            is_blank(lane.at[1])) {
            give_back(lane);
            return no_instruction_read;
        }
        const int code = mnemonic_at(lane.at);
        lane.at += 2;
        pair_mode mode{};
        switch (code) {
        case CODE_PA: mode = start_PA(lane); break;
        case CODE_PR: mode = start_PR(lane); break;
        case CODE_PU: mode = start_PU(lane); break;
        case CODE_PD: mode = start_PD(lane); break;
        default: give_back(lane); return code;
        }
        bool took = starts_number(*lane.at) && trace_plain_pairs(lane, mode.relative, mode.draws);
        // The list has ended where blanks and then a letter or a terminator
        // (consumed) follow, as peek_at_arg_list finds; anything else is
        // read on the long way.
        lane.at = past_blanks(lane.at, end);
        if (lane.at != end && is_letter(static_cast<char>(*lane.at))) {
        } else if (lane.at != end && is_terminator(static_cast<char>(*lane.at))) {
            ++lane.at;
        } else {
            give_back(lane);
            took = trace_pairs(mode.relative, mode.draws) || took;
            lane = take_lane();
            end = hpglfile.end;
        }
        if (code == CODE_PD && took) {
            lane.pen.state = PEN_DRAWING;
        }
    }
}

// Label text is free text: it is read raw, so its letters are never taken for
// instructions, up to ETX. A label with no ETX in its first 256 characters is
// passed over to the next terminator instead.
void rip_off_label()
{
    char c = '\0';
    int taken = 0;
    // Once requests are no longer counted, the label is sought in the block
    // in place; what lies past the block's end is read as before.
    if (seemsHPGL != 0) {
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
