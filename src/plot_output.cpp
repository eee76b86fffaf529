#include "plot_output.h"

#include <charconv>

namespace polyxy {

decimal_text decimal_texts[65536];
bool decimal_texts_filled = false;

// A decimal counter runs from 0 to 32768, giving each magnitude its positive
// and its negative text without a division.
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

char* put_number_text(char* at, std::int16_t value)
{
    return std::to_chars(at, at + 6, value).ptr;
}

void hand_over_block()
{
    // A drawing that fills a block is large enough for the table to pay off:
    // filling it costs about 1.2 million instructions, as much as writing
    // some 25,000 numbers without it.
    if (!decimal_texts_filled) {
        fill_decimal_texts();
    }
    hand_over_output(output_stream::block_size);
}

void select_pen(std::int16_t number)
{
    pen.color = number;
}

}  // namespace polyxy
