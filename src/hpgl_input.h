// Reading HPGL: the character source, mnemonic recognition and skipping, and
// numeric parameter lists.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "build_options.h"
#include "conversion_state.h"

#if POLYXY_SIMD
#include <emmintrin.h>
#endif

namespace polyxy {

// The input side of a conversion: a block read from the source and the read
// position in it. Pushing a character back steps the position back by one;
// this is always possible, because a character is only ever pushed back right
// after it was read, and a new block is read only when the next one is asked for.
// A NUL always follows the block's last byte, so that a scan for digits stops
// there without a bounds test of its own, and the block has room behind it for
// a scan that reads a whole word at a time.
inline constexpr std::size_t number_scan_width = 8;

struct input_stream {
    static constexpr std::size_t block_size = stream_block_size;

    alignas(4096) unsigned char block[block_size + number_scan_width];
    byte_source* source;
    const unsigned char* next;
    const unsigned char* end;
};

// Instruction codes returned by get_hpgl_command.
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

// Reading modes of get_char.
inline constexpr int raw_mode = 0;
inline constexpr int skipping_mode = 1;

inline constexpr char ETX = 0x03;  // ends labels and instructions
inline constexpr char ETB = 0x17;  // taken as a mnemonic start, always code 0

// Counts one request while no plot instruction has been met, and rejects the
// input as not HPGL on the 161st. Never returns in that case.
void count_request();

// Reads the next block into hpglfile, or ends the run at end of input or on a
// failed read (closing both streams). Returns only with a byte available.
void refill_input();

constexpr bool is_blank(unsigned char c)
{
    constexpr std::uint64_t blanks =
        (1ULL << 0x00) | (1ULL << '\t') | (1ULL << '\n') | (1ULL << '\r') | (1ULL << ' ');
    return c <= ' ' && ((blanks >> c) & 1U) != 0;
}

constexpr bool is_terminator(char c)
{
    return c == ';' || c == '\n' || c == ':' || c == ETX;
}

constexpr bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr bool is_letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Returns the next character of the input. In skipping mode a run of blanks
// (space, tab, line feed, carriage return, NUL) is passed over first; the whole
// run is one request. Never returns at end of input: the run ends inside.
inline char get_char(int mode)
{
    if (seemsHPGL == 0) {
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

// Returns the character just read to the input; the next request reads it again.
inline void push_back_char()
{
    --hpglfile.next;
}

constexpr char fold_to_upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

constexpr int mnemonic_key(char first, char second)
{
    return (static_cast<unsigned char>(first) << 8) | static_cast<unsigned char>(second);
}

// Code of the first two characters of `mnemonic`, CODE_OTHER if unknown.
constexpr int hash(const char* mnemonic)
{
    switch (mnemonic_key(mnemonic[0], mnemonic[1])) {
    case mnemonic_key('P', 'A'): return CODE_PA;
    case mnemonic_key('P', 'R'): return CODE_PR;
    case mnemonic_key('P', 'U'): return CODE_PU;
    case mnemonic_key('P', 'D'): return CODE_PD;
    case mnemonic_key('L', 'B'): return CODE_LB;
    case mnemonic_key('S', 'P'): return CODE_SP;
    case mnemonic_key('D', 'T'): return CODE_DT;
    default: return CODE_OTHER;
    }
}

// The code of every mnemonic that starts with a letter, as hash() of both
// characters folded, indexed by the letter's place in the alphabet and the
// second byte as read.
inline constexpr auto mnemonic_codes = [] {
    std::array<std::uint8_t, std::size_t{26} * 256> codes{};
    for (std::size_t letter = 0; letter < 26; ++letter) {
        for (std::size_t second = 0; second < 256; ++second) {
            const char mnemonic[3] = {static_cast<char>('A' + letter),
                                      fold_to_upper(static_cast<char>(second)), '\0'};
            codes[letter * 256 + second] = static_cast<std::uint8_t>(hash(mnemonic));
        }
    }
    return codes;
}();

// The code of the mnemonic starting with the letter at `at`.
inline int mnemonic_at(const unsigned char* at)
{
    const std::size_t letter = (at[0] | 0x20U) - 'a';
    return mnemonic_codes[letter * 256 + at[1]];
}

// Where the run of blanks at `at` ends, `end` at the latest.
inline const unsigned char* past_blanks(const unsigned char* at, const unsigned char* end)
{
    while (at != end && is_blank(*at)) {
        ++at;
    }
    return at;
}

// get_hpgl_command one request at a time.
int get_hpgl_command_by_request();

// Finds the next two-letter mnemonic and returns its instruction code.
inline int get_hpgl_command()
{
    // Once requests are no longer counted, the usual mnemonic (blanks, then a
    // letter and the next byte that is not a blank, all in this block) is
    // taken in place.
    if (seemsHPGL != 0) {
        const unsigned char* const at = past_blanks(hpglfile.next, hpglfile.end);
        hpglfile.next = at;
        if (hpglfile.end - at >= 2 && is_letter(static_cast<char>(at[0])) && !is_blank(at[1])) {
            hpglfile.next = at + 2;
            return mnemonic_at(at);
        }
    }
    return get_hpgl_command_by_request();
}

// Passes over the rest of an instruction, up to and including its terminator.
void get_chars_until_new_inst();

// peek_at_arg_list by reading a character and pushing it back.
bool peek_at_arg_list_by_request();

// True when a numeric parameter follows (a digit or '-'), which stays unread.
// A terminator met instead is consumed; anything else is left for the next
// mnemonic search.
inline bool peek_at_arg_list()
{
    // Once requests are no longer counted, passing over blanks and looking at
    // the next byte in place is what reading it and pushing it back comes to;
    // the end of the block takes the long way.
    if (seemsHPGL != 0) {
        const unsigned char* const at = past_blanks(hpglfile.next, hpglfile.end);
        hpglfile.next = at;
        if (at != hpglfile.end) {
            const char c = static_cast<char>(*at);
            if (is_digit(c) || c == '-') {
                return true;
            }
            if (is_terminator(c)) {
                hpglfile.next = at + 1;
            }
            return false;
        }
    }
    return peek_at_arg_list_by_request();
}

// Collects the next parameter token into `buffer` (token_capacity + 1 bytes).
void get_value(char* buffer);

// pick_out_val by get_value, one request per character.
void pick_out_val_by_request(char* buffer, std::int16_t& value);

// Digits become the byte values 0 to 9; every other byte of the word gets
// its high bit set. A carry out of a byte only reaches later bytes, so the
// first flagged byte is exact.
inline std::uint64_t non_digit_flags(std::uint64_t values)
{
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    return (values | (values + ones * 0x76)) & (ones * 0x80);
}

// The 8 bytes at `at`, first byte lowest, as they stand.
inline std::uint64_t text_word(const unsigned char* at)
{
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
        word = __builtin_bswap64(word);
    }
    return word;
}

// text_word() with '0' taken away from each byte (by exclusive or: digits
// become 0 to 9).
inline std::uint64_t digit_values(const unsigned char* at)
{
    return text_word(at) ^ (0x0101010101010101ULL * '0');
}

// The number written by the first `length` (0 to 7) of `values`, wrapped to
// 16 bits and negated when `negative`.
inline std::int16_t plain_number(std::uint64_t values, unsigned length, bool negative)
{
    std::uint32_t magnitude = 0;
    if (length != 0) {
        // The digits, moved to the top of the word behind leading zeros, are
        // combined pairwise: 1-digit into 2-digit into 4-digit into 8-digit.
        std::uint64_t v = values << (8 * (8 - length));
        v = v * 10 + (v >> 8);
        v = (((v & 0x000000FF000000FFULL) * 0x000F424000000064ULL) +
             (((v >> 16) & 0x000000FF000000FFULL) * 0x0000271000000001ULL)) >>
            32;
        magnitude = static_cast<std::uint32_t>(v);
    }
    if (negative) {
        magnitude = 0U - magnitude;
    }
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(magnitude));
}

// The common token, taken in place once requests are no longer counted: an
// optional '-' and up to seven digits, ended by a comma, a terminator or a
// letter within the block. Its value is computed as it is scanned, so it is
// never copied into a token buffer. Returns false, having consumed nothing,
// for anything else, which then takes the long way.
inline bool take_plain_number(std::int16_t& value)
{
    const unsigned char* const start = hpglfile.next;
    const bool negative = *start == '-';
    const unsigned char* const digits = start + (negative ? 1 : 0);
    const std::uint64_t values = digit_values(digits);
    const std::uint64_t non_digits = non_digit_flags(values);
    if (non_digits == 0) {
        return false;
    }
    const auto length = static_cast<unsigned>(std::countr_zero(non_digits)) / 8;
    const unsigned char* const after = digits + length;
    if ((length == 0 && !negative) || after == hpglfile.end) {
        return false;
    }
    switch (*after) {
    case ',':
    case ';':
    case '\n':
    case ':':
    case ETX:
    case '\0': hpglfile.next = after + 1; break;
    default:
        if (!is_letter(static_cast<char>(*after))) {
            return false;
        }
        hpglfile.next = after;  // the letter starts the next instruction
        break;
    }
    value = plain_number(values, length, negative);
    return true;
}

// Plain pairs are taken out of windows of this many bytes of the block,
// classified at once (where SSE2 is there to classify them).
inline constexpr std::ptrdiff_t pair_window = 64;

// A pair that starts this far into its window or earlier lies wholly within
// it, and so do the 8-byte reads of its digits: "-1234567,-1234567" and the
// byte after it are 18 bytes.
inline constexpr unsigned last_pair_start = pair_window - 18;

static_assert(input_stream::block_size >= static_cast<std::size_t>(4 * pair_window),
              "a block holds several windows, or no pair is ever taken in place");

#if POLYXY_SIMD

// Bit i is set where byte i of a window is a digit, in `minus` where it is '-'.
struct window_classes {
    std::uint64_t digits;
    std::uint64_t minus;
};

// The classes of the first 16 * `parts` bytes of the window at `at`.
template <unsigned parts = 4>
[[gnu::always_inline]] inline window_classes classify_window(const unsigned char* at)
{
    // Adding 0x80 - '0' moves '0' to '9' onto the ten lowest signed byte values.
    const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - '0'));
    const __m128i above_nine = _mm_set1_epi8(static_cast<char>(-128 + 10));
    const __m128i minus = _mm_set1_epi8('-');
    window_classes classes{0, 0};
    // Four calls rather than a loop, so that every shift is a constant.
    const auto add_part = [&](unsigned part) {
        const __m128i bytes =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + std::size_t{16} * part));
        const auto digits = static_cast<std::uint16_t>(
            _mm_movemask_epi8(_mm_cmplt_epi8(_mm_add_epi8(bytes, shift), above_nine)));
        const auto minuses =
            static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, minus)));
        classes.digits |= std::uint64_t{digits} << (16 * part);
        classes.minus |= std::uint64_t{minuses} << (16 * part);
    };
    add_part(0);
    if constexpr (parts == 4) {
        add_part(1);
        add_part(2);
        add_part(3);
    }
    return classes;
}

// The numbers written by two runs of 1 to 7 digits, each given as
// text_word() of its first digit and negated when its sign is set, converted
// side by side and wrapped to 16 bits.
inline void two_plain_numbers(std::uint64_t x_text, unsigned x_length, unsigned x_sign,
                              std::uint64_t y_text, unsigned y_length, unsigned y_sign,
                              std::int16_t& x, std::int16_t& y)
{
    // Each run moves to the top of its lane behind zero bytes, so that its
    // last digit is the lane's last byte (a shift by 64 - 8 * length, which
    // the processor takes modulo 64), and its digits become 0 to 9. Then
    // neighbours combine: digits into 2-digit numbers, those into 4-digit
    // ones, and those, with the sign as the sign of the weights, into the
    // whole number.
    const std::uint64_t x_top = x_text << ((0U - 8U * x_length) & 63U);
    const std::uint64_t y_top = y_text << ((0U - 8U * y_length) & 63U);
    const __m128i digits =
        _mm_and_si128(_mm_set_epi64x(static_cast<long long>(y_top), static_cast<long long>(x_top)),
                      _mm_set1_epi8(0x0F));
    const __m128i zero = _mm_setzero_si128();
    const __m128i ten_one = _mm_set1_epi32(0x0001000A);
    const __m128i tens = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(digits, zero), ten_one),
                                         _mm_madd_epi16(_mm_unpackhi_epi8(digits, zero), ten_one));
    const __m128i ten_thousands = _mm_madd_epi16(tens, _mm_set1_epi32(0x00010064));
    // Lanes: x's high and low four digits, then y's, in 16 bits each.
    const __m128i halves = _mm_packs_epi32(ten_thousands, ten_thousands);
    alignas(16) static constexpr std::int16_t weights[4][8] = {
        {10000, 1, 10000, 1, 0, 0, 0, 0},
        {-10000, -1, 10000, 1, 0, 0, 0, 0},
        {10000, 1, -10000, -1, 0, 0, 0, 0},
        {-10000, -1, -10000, -1, 0, 0, 0, 0},
    };
    const __m128i signed_weights =
        _mm_load_si128(reinterpret_cast<const __m128i*>(weights[x_sign + 2 * y_sign]));
    const __m128i whole = _mm_madd_epi16(halves, signed_weights);
    x = static_cast<std::int16_t>(_mm_extract_epi16(whole, 0));
    y = static_cast<std::int16_t>(_mm_extract_epi16(whole, 2));
}

// The common pair at byte `start` (at most last_pair_start) of the window at
// `at`, within the bytes classified, read as set_point would read it: two
// plain numbers (an optional '-', one to seven digits) with a comma between
// them, the second ended like a plain number. Returns where reading goes on
// after it, as an offset into the window, or 0, having stored nothing, for
// anything else. Where the pair ends follows from the window's masks, not
// from a chain of byte loads, so that consecutive pairs overlap in the
// processor.
inline unsigned plain_pair_in(const unsigned char* at, const window_classes& classes,
                              unsigned start, std::int16_t& x, std::int16_t& y)
{
    // With the top bit set, a run reaching the end of the window seems to end
    // there, and the byte there, checked below, turns it away; and the
    // shifted word is never 0, so the count needs no test for it.
    const std::uint64_t others = ~classes.digits | (std::uint64_t{1} << 63);
    const auto x_sign = static_cast<unsigned>((classes.minus >> start) & 1U);
    const unsigned x_digits = start + x_sign;
    const auto x_length = static_cast<unsigned>(__builtin_ctzll(others >> x_digits));
    const unsigned x_end = x_digits + x_length;
    if (x_length - 1U > 6U || at[x_end] != ',') {
        return 0;
    }
    const unsigned y_start = x_end + 1;
    const auto y_sign = static_cast<unsigned>((classes.minus >> y_start) & 1U);
    const unsigned y_digits = y_start + y_sign;
    const auto y_length = static_cast<unsigned>(__builtin_ctzll(others >> y_digits));
    unsigned after = y_digits + y_length;
    if (y_length - 1U > 6U) {
        return 0;
    }
    // Branches, not arithmetic on the byte: where the next pair starts stays
    // independent of this load.
    switch (at[after]) {
    case ',':
    case ';':
    case '\n':
    case ':':
    case ETX:
    case '\0': ++after; break;
    default:
        if (!is_letter(static_cast<char>(at[after]))) {
            return 0;
        }
        break;  // the letter starts the next instruction
    }
    two_plain_numbers(text_word(at + x_digits), x_length, x_sign, text_word(at + y_digits),
                      y_length, y_sign, x, y);
    return after;
}
#endif

// Reads one token into `buffer` and stores its number, wrapped to 16 bits, in
// `value`; an empty token is reported and gives 0.
inline void pick_out_val(char* buffer, std::int16_t& value)
{
    if (seemsHPGL == 0 || !take_plain_number(value)) {
        pick_out_val_by_request(buffer, value);
    }
}

// Reads a pair: x through xstring, then y through ystring.
inline void set_point(std::int16_t& x, std::int16_t& y)
{
    pick_out_val(xstring, x);
    pick_out_val(ystring, y);
}

}  // namespace polyxy
