#include "plot_output.h"

#include <charconv>
#include <string_view>

namespace polyxy {

decimal_text decimal_texts[65536];
bool decimal_texts_filled = false;

namespace {

constexpr std::string_view break_line = "1e307 1e307\r\n";

static_assert(vertex_line_room <= output_stream::spill_room &&
              break_line.size() <= output_stream::spill_room);

// Fills decimal_texts. A decimal counter runs from 0 to 32768, giving each
// magnitude its positive and its negative text without a division.
void fill_decimal_texts()
{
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
    decimal_texts_filled = true;
}

// Makes room for one line: a block is handed over once the lines have
// reached past it.
unsigned char* line_room()
{
    if (xytabfile.length >= output_stream::block_size) {
        hand_over_block();
    }
    return xytabfile.block + xytabfile.length;
}

void write_current_vertex()
{
    xytabfile.length += put_vertex(line_room(), pen.x, pen.y);
}

void write_break()
{
    std::memcpy(line_room(), break_line.data(), break_line.size());
    xytabfile.length += break_line.size();
}

}  // namespace

char* put_number_text(char* at, std::int16_t value)
{
    return std::to_chars(at, at + 6, value).ptr;
}

void hand_over_block()
{
    // A drawing that fills a block is large enough for the table to pay off:
    // filling it costs about as much as writing 60,000 numbers without it.
    if (!decimal_texts_filled) {
        fill_decimal_texts();
    }
    hand_over_output(output_stream::block_size);
}

// PA: the pen moves to each pair; a vertex is written for each while it draws.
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
        write_current_vertex();
    }
    if (pen.state != PEN_UP) {
        write_break();
    }
    pen.state = PEN_UP;
    return {pen.relative != 0, false};
}

// PD starts a stroke at the current position, whatever the state (so a PD
// while drawing repeats the vertex), then draws to each pair.
pair_mode start_PD()
{
    ++seemsHPGL;
    write_current_vertex();
    pen.state = PEN_JUST_DOWN;
    return {pen.relative != 0, true};
}

void finish_PD(bool took_pair)
{
    if (took_pair) {
        pen.state = PEN_DRAWING;
    }
}

void select_pen(std::int16_t number)
{
    pen.color = number;
}

}  // namespace polyxy
