// What a mnemonic is worth: the instruction codes, which of them are plot
// instructions, and the table that gives a mnemonic's code from its two
// bytes in one load. Internal to the reader.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "hpgl_rules.h"

namespace polyxy {

// Instruction codes, as the mnemonic table gives them.
enum instruction_code : int {
    CODE_OTHER = 0,
    CODE_PA = 1,
    CODE_PR = 2,
    CODE_PU = 3,
    CODE_PD = 4,
    CODE_LB = 5,
    CODE_SP = 6,
    CODE_DT = 100,  // recognised, but no handler: skipped like CODE_OTHER
};

// The instructions that show a drawing is HPGL, counted for the not-HPGL
// verdict: PA, PR and PD, not PU.
[[gnu::always_inline]] constexpr bool is_plot_instruction(int code)
{
    return code == CODE_PA || code == CODE_PR || code == CODE_PD;
}

// The code of a mnemonic whose two characters have been folded to upper case.
constexpr int mnemonic_code(char first, char second)
{
    const auto key = [](char a, char b) {
        return (static_cast<unsigned char>(a) << 8) | static_cast<unsigned char>(b);
    };
    switch (key(first, second)) {
    case key('P', 'A'): return CODE_PA;
    case key('P', 'R'): return CODE_PR;
    case key('P', 'U'): return CODE_PU;
    case key('P', 'D'): return CODE_PD;
    case key('L', 'B'): return CODE_LB;
    case key('S', 'P'): return CODE_SP;
    case key('D', 'T'): return CODE_DT;
    default: return CODE_OTHER;
    }
}

// The codes of the mnemonics that a letter and any byte after it make, both
// folded to upper case: indexed by the letter's low five bits, the same in
// both cases, and by the byte as it is, so that a mnemonic's code is one
// load.
constexpr std::array<std::array<std::uint8_t, 256>, 32> make_mnemonic_codes()
{
    std::array<std::array<std::uint8_t, 256>, 32> table{};
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        for (int c = 0; c < 256; ++c) {
            const char second = fold_to_upper(static_cast<char>(c));
            table[static_cast<std::size_t>(letter & 31)][static_cast<std::size_t>(c)] =
                static_cast<std::uint8_t>(mnemonic_code(letter, second));
        }
    }
    return table;
}

inline constexpr std::array<std::array<std::uint8_t, 256>, 32> mnemonic_codes =
    make_mnemonic_codes();
static_assert(CODE_DT <= 255, "every code fits the table's bytes");

// The code of the mnemonic that `letter`, of either case, and the byte after
// it make, as they stand in the input.
[[gnu::always_inline]] inline int code_of_mnemonic(char letter, unsigned char second)
{
    return mnemonic_codes[static_cast<unsigned char>(letter) & 31U][second];
}

}  // namespace polyxy
