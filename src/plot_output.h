// The pen and the vertex file: how pen instructions move the pen, and the
// vertex and break lines its path becomes. Parameter pairs arrive through
// pen_sink, from the reader; nothing here reads input.
#pragma once

#include <array>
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

// The vertex writer.

// A 16-bit value's text as the first number of a vertex line ends, with the
// space after it and its length in the last byte. Eight bytes, so that one
// fixed-size copy moves a whole number.
struct vertex_number {
    char text[7];         // up to "-32768 "
    std::uint8_t length;  // the digits and the space
};

// Every 16-bit value's text, indexed by its 16 bits. Built at compile time:
// a drawing pays only for the pages of it that its numbers touch.
extern const std::array<vertex_number, 65536> vertex_numbers;

// Room a vertex line takes in the output block: "-32768 -32768" and the line
// end. A number's copy writes its length byte too, where the next text goes.
inline constexpr std::size_t vertex_line_room = 2 * sizeof(vertex_number) - 1;

// Writes one vertex line, "x y" and CR LF, at `start`, which has
// vertex_line_room bytes; returns its end. The line end takes the place of
// the space after the second number.
[[gnu::always_inline]] inline unsigned char* put_vertex(unsigned char* start, std::int16_t x,
                                                        std::int16_t y)
{
    const vertex_number& first = vertex_numbers[static_cast<std::uint16_t>(x)];
    const vertex_number& second = vertex_numbers[static_cast<std::uint16_t>(y)];
    std::memcpy(start, &first, sizeof first);
    unsigned char* at = start + first.length;
    std::memcpy(at, &second, sizeof second);
    at += second.length;
    constexpr char line_end[] = {'\r', '\n'};
    std::memcpy(at - 1, line_end, sizeof line_end);
    return at + 1;
}

[[gnu::always_inline]] inline std::int16_t wrapping_add(std::int16_t a, std::int16_t b)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(a + b));
}

// The pen and the end of the lines written, held in registers while the
// instruction loop runs pen instructions one after another: every store into
// the output block could change them in memory as far as the compiler knows.
// load() takes them from the conversion state and store() hands them back,
// around anything that is not inline.
struct pen_lane {
    pen_record record;
    unsigned char* lines_end;

    [[gnu::always_inline]] void load()
    {
        record = pen;
        lines_end = xytabfile.block + xytabfile.length;
    }

    [[gnu::always_inline]] void store() const
    {
        pen = record;
        xytabfile.length = static_cast<std::size_t>(lines_end - xytabfile.block);
    }
};

inline constexpr std::string_view break_line = "1e307 1e307\r\n";
static_assert(vertex_line_room <= output_stream::spill_room &&
              break_line.size() <= output_stream::spill_room);

// Lines may be written, up to the spill room, once this has made room: a
// block is handed over once the lines have reached past it.
[[gnu::always_inline]] inline void make_room(pen_lane& lane)
{
    if (lane.lines_end >= xytabfile.block + output_stream::block_size) [[unlikely]] {
        lane.store();
        hand_over_output(output_stream::block_size);
        lane.load();
    }
}

[[gnu::always_inline]] inline void write_current_vertex(pen_lane& lane)
{
    make_room(lane);
    lane.lines_end = put_vertex(lane.lines_end, lane.record.x, lane.record.y);
}

[[gnu::always_inline]] inline void write_break(pen_lane& lane)
{
    make_room(lane);
    std::memcpy(lane.lines_end, break_line.data(), break_line.size());
    lane.lines_end += break_line.size();
}

// The pen as the receiver of a list's parameter pairs: each pair moves it, as
// a position or, when `relative`, as an offset, and writes the vertex it
// reaches when `draws`. room() comes before every pair.
template <bool relative, bool draws> class pen_sink {
public:
    explicit pen_sink(pen_lane& lane) : lane_(lane) {}

    [[gnu::always_inline]] void room()
    {
        if (draws) {
            make_room(lane_);
        }
    }

    [[gnu::always_inline]] void pair(std::int16_t x, std::int16_t y)
    {
        pen_record& at = lane_.record;
        const std::int16_t to_x = relative ? wrapping_add(at.x, x) : x;
        const std::int16_t to_y = relative ? wrapping_add(at.y, y) : y;
        if (draws) {
            lane_.lines_end = put_vertex(lane_.lines_end, to_x, to_y);
        }
        at.x = to_x;
        at.y = to_y;
    }

private:
    pen_lane& lane_;
};

// Records the pen that SP selected.
[[gnu::always_inline]] inline void select_pen(pen_lane& lane, std::int16_t number)
{
    lane.record.color = number;
}

// What each pen instruction does before its parameters; each returns how its
// pairs act. The instruction loop counts the plot instructions among them.

// PA: the pen moves to each pair; a vertex is written for each while it draws.
[[gnu::always_inline]] inline pair_mode start_PA(pen_lane& lane)
{
    lane.record.relative = 0;
    if (lane.record.state == PEN_JUST_DOWN) {
        lane.record.state = PEN_DRAWING;
    }
    return {false, lane.record.state == PEN_DRAWING};
}

// PR: each pair is an offset from the current position, wrapping at 16 bits.
[[gnu::always_inline]] inline pair_mode start_PR(pen_lane& lane)
{
    if (lane.record.state == PEN_JUST_DOWN) {
        lane.record.state = PEN_DRAWING;
    }
    lane.record.relative = 1;
    return {true, lane.record.state != PEN_UP};
}

// PU ends the stroke. A pen lowered and lifted without moving leaves its
// vertex twice, so that the stroke still has two ends. Moves with the pen up
// write nothing.
[[gnu::always_inline]] inline pair_mode start_PU(pen_lane& lane)
{
    if (lane.record.state == PEN_JUST_DOWN) {
        write_current_vertex(lane);
    }
    if (lane.record.state != PEN_UP) {
        write_break(lane);
    }
    lane.record.state = PEN_UP;
    return {lane.record.relative != 0, false};
}

// PD starts a stroke at the current position, whatever the state (so a PD
// while drawing repeats the vertex), then draws to each pair.
[[gnu::always_inline]] inline pair_mode start_PD(pen_lane& lane)
{
    write_current_vertex(lane);
    lane.record.state = PEN_JUST_DOWN;
    return {lane.record.relative != 0, true};
}

// What PD does after its parameters: with a pair, the pen is drawing.
[[gnu::always_inline]] inline void finish_PD(pen_lane& lane, bool took_pair)
{
    if (took_pair) {
        lane.record.state = PEN_DRAWING;
    }
}

}  // namespace polyxy
