// The pen and the vertex file: how pen instructions move the pen, and the
// vertex and break lines its path becomes. Parameter pairs arrive through
// pen_sink, from the reader; nothing here reads input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "conversion_state.h"

namespace polyxy {

// How a pen instruction's parameter pairs move the pen, and whether they draw.
struct pair_mode {
    bool relative;
    bool draws;
};

// Records the pen that SP selected.
void select_pen(std::int16_t number);

// The vertex writer.

// The text of a 16-bit value, with its length in the last byte. Eight bytes,
// so that one fixed-size copy moves a whole number.
struct decimal_text {
    char digits[7];
    std::uint8_t length;
};

// Every 16-bit value's text, indexed by its 16 bits, once large drawings have
// made it worth filling (see hand_over_block).
extern decimal_text decimal_texts[65536];
extern bool decimal_texts_filled;

// Writes the text of `value` at `at`, and up to 8 bytes in all; returns the
// end of the text.
char* put_number_text(char* at, std::int16_t value);

[[gnu::always_inline]] inline char* put_number(char* at, std::int16_t value)
{
    if (decimal_texts_filled) {
        const decimal_text& text = decimal_texts[static_cast<std::uint16_t>(value)];
        std::memcpy(at, &text, sizeof text);
        return at + text.length;
    }
    return put_number_text(at, value);
}

// Room a vertex line takes in the output block: "-32768 -32768", the line
// end, and what put_number writes past the end of the second number.
inline constexpr std::size_t vertex_line_room = 6 + 1 + sizeof(decimal_text) + 2;

// Writes one vertex line, "x y" and CR LF, at `start`, which has
// vertex_line_room bytes; returns its length.
[[gnu::always_inline]] inline std::size_t put_vertex(unsigned char* start, std::int16_t x,
                                                     std::int16_t y)
{
    char* at = put_number(reinterpret_cast<char*>(start), x);
    *at++ = ' ';
    at = put_number(at, y);
    *at++ = '\r';
    *at++ = '\n';
    return static_cast<std::size_t>(at - reinterpret_cast<char*>(start));
}

// Hands a full block of output over to the sink, keeping the lines past it.
void hand_over_block();

[[gnu::always_inline]] inline std::int16_t wrapping_add(std::int16_t a, std::int16_t b)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(a + b));
}

// The pen as the receiver of a run of parameter pairs: each pair moves it, as
// a position or, when `relative`, as an offset, and writes the vertex it
// reaches when `draws`. The position and the output length are held here
// through the run, since every store into the output block could change them
// in memory as far as the compiler knows; store() hands them back.
template <bool relative, bool draws> class pen_sink {
public:
    // How many pairs may follow one room() call.
    static constexpr std::size_t pairs_per_room = output_stream::spill_room / vertex_line_room;

    pen_sink() : x_(pen.x), y_(pen.y), length_(xytabfile.length) {}

    [[gnu::always_inline]] void room()
    {
        if (draws && length_ >= output_stream::block_size) {
            xytabfile.length = length_;
            hand_over_block();
            length_ = xytabfile.length;
        }
    }

    [[gnu::always_inline]] void pair(std::int16_t x, std::int16_t y)
    {
        x_ = relative ? wrapping_add(x_, x) : x;
        y_ = relative ? wrapping_add(y_, y) : y;
        if (draws) {
            length_ += put_vertex(xytabfile.block + length_, x_, y_);
        }
    }

    void store() const
    {
        pen.x = x_;
        pen.y = y_;
        xytabfile.length = length_;
    }

private:
    std::int16_t x_;
    std::int16_t y_;
    std::size_t length_;
};

// Makes room for one line: a block is handed over once the lines have
// reached past it.
inline unsigned char* line_room()
{
    if (xytabfile.length >= output_stream::block_size) {
        hand_over_block();
    }
    return xytabfile.block + xytabfile.length;
}

inline void write_current_vertex()
{
    xytabfile.length += put_vertex(line_room(), pen.x, pen.y);
}

inline constexpr std::string_view break_line = "1e307 1e307\r\n";
static_assert(vertex_line_room <= output_stream::spill_room &&
              break_line.size() <= output_stream::spill_room);

inline void write_break()
{
    std::memcpy(line_room(), break_line.data(), break_line.size());
    xytabfile.length += break_line.size();
}

// What each pen instruction does before its parameters; each returns how its
// pairs act.

// PA: the pen moves to each pair; a vertex is written for each while it draws.
inline pair_mode start_PA()
{
    pen.relative = 0;
    ++seemsHPGL;
    if (pen.state == PEN_JUST_DOWN) {
        pen.state = PEN_DRAWING;
    }
    return {false, pen.state == PEN_DRAWING};
}

// PR: each pair is an offset from the current position, wrapping at 16 bits.
inline pair_mode start_PR()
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
inline pair_mode start_PU()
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
inline pair_mode start_PD()
{
    ++seemsHPGL;
    write_current_vertex();
    pen.state = PEN_JUST_DOWN;
    return {pen.relative != 0, true};
}

// What PD does after its parameters: with a pair, the pen is drawing.
inline void finish_PD(bool took_pair)
{
    if (took_pair) {
        pen.state = PEN_DRAWING;
    }
}

}  // namespace polyxy
