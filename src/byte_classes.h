// Sorting the input into byte classes, 64 bytes at a time, and finding the
// digits among 16: the one place where the reader uses vector instructions.
// Each form of the first computes the same masks as the table of
// hpgl_rules.h (make_block_classes); every form this build has is in the
// binary, and the best one the processor runs is chosen at the first use.
// The second is inline, in SSE2 where the build has vector forms. Internal to
// the reader.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "build_options.h"
#include "decimal_digits.h"

#if POLYXY_SIMD
#include <emmintrin.h>
#endif

namespace polyxy {

// Which of the 16 bytes at `at` are not digits, bit i for byte i. Without
// vectors, exact up to and including the first byte of 0x80 or more: only
// such a byte carries into the test of the byte after it.
[[gnu::always_inline]] inline unsigned non_digits_of_16(const unsigned char* at)
{
#if POLYXY_SIMD
    const __m128i values =
        _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), _mm_set1_epi8('0'));
    const __m128i digits = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
    return static_cast<unsigned>(_mm_movemask_epi8(digits)) ^ 0xFFFFU;
#else
    // Bit 0 of each byte moved to bit 56 + i: a multiplication gathers them.
    const auto gather = [](std::uint64_t text) {
        const std::uint64_t others = non_digit_flags(digit_values(text)) >> 7;
        return static_cast<unsigned>((others * 0x0102040810204080ULL) >> 56);
    };
    return gather(text_word(at)) | (gather(text_word(at + 8)) << 8);
#endif
}

// Bit i is set where byte i of the 64 is of the class (see block_class).
struct class_masks {
    std::uint64_t blank;
    std::uint64_t part;
    std::uint64_t stop;
    std::uint64_t etx;
};

// The masks of the 64 bytes at `window`, all of which must be readable.
using classify_function = class_masks (*)(const unsigned char* window);

struct classifier_form {
    std::string_view name;  // "plain", "sse2", "avx2", "avx512bw"
    classify_function classify;
    bool (*runs_here)();  // whether this processor has what the form needs
};

// Every form built in, from the plain one to the widest.
std::span<const classifier_form> classifier_forms();

// What a processor has of the features that the vector forms need.
struct processor_features {
    bool sse2 = false;
    bool avx2 = false;
    bool avx512bw = false;
};

// The features of the processor this runs on.
processor_features features_here();

// The name of the form chosen at the first use on a processor with
// `features`: the widest form of this build that such a processor runs.
std::string_view form_for(processor_features features);

// The form in use: until the first call, one that chooses the widest form
// that runs here, installs it and classifies with it.
extern classify_function classify_window;

// The name of the form in use, after choosing it where none has been yet.
std::string_view classifier_in_use();

// Uses the named form from now on, for testing each form in turn; false, and
// no change, when the build lacks it or this processor cannot run it.
bool use_classifier(std::string_view name);

}  // namespace polyxy
