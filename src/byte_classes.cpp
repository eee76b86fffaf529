/*
 * Sorts 64 bytes at a time into four classes, giving a 64-bit mask for each in which bit i stands
 * for byte i. Callers go through the pointer classify_window, which at first leads to a function
 * that picks the widest form the processor runs, redirects the pointer to it and passes the window
 * on; later calls reach that form directly. use_classifier can set the form by name instead,
 * before or after that. All forms have to give equal masks for equal bytes, so a change to a class
 * has to be made in each of them.
 */
#include "byte_classes.h"

#include <array>
#include <cstddef>

#include "build_options.h"
#include "hpgl_rules.h"

#if POLYXY_SIMD
#include <immintrin.h>
#endif

namespace polyxy {

namespace {

bool always()
{
    return true;
}

// The table of the rules, a byte at a time: every build has it, and it is
// what the other forms are tested against.
class_masks classify_plain(const unsigned char* window)
{
    // The shifts below rely on the class constants being bits 0 to 3, in the order blank, part,
    // stop, ETX. `bits` is 64 wide so that a shift by up to 63 keeps the bit.
    class_masks masks{};
    for (unsigned i = 0; i < 64; ++i) {
        const std::uint64_t bits = tables.block_classes[window[i]];
        masks.blank |= (bits & CLASS_BLANK) << i;
        masks.part |= ((bits & CLASS_PART) >> 1) << i;
        masks.stop |= ((bits & CLASS_STOP) >> 2) << i;
        masks.etx |= ((bits & CLASS_ETX) >> 3) << i;
    }
    return masks;
}

#if POLYXY_SIMD

// Each vector form compares a byte with the few that the classes are made
// of; a letter is a byte that, with bit 5 set, lies from 'a' to 'z'.

// 16 bytes, with the bits of each class in the low 16 bits.
class_masks classify_16_sse2(const unsigned char* at)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const auto is = [&](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
    const __m128i nul = is('\0');
    const __m128i space = is(' ');
    const __m128i line_feed = is('\n');
    const __m128i etx = is(ETX);
    const __m128i stop = _mm_or_si128(_mm_or_si128(is(';'), is(':')), etx);
    // The classes overlap: tab and carriage return are blank and yet also part, since not_part
    // leaves them out, and ETX is both stop and etx. Letters and commas are in none of the four.
    const __m128i blank = _mm_or_si128(
        _mm_or_si128(_mm_or_si128(nul, space), _mm_or_si128(line_feed, is('\t'))), is('\r'));
    // Moves 'a' to 'z' onto the 26 lowest signed byte values.
    const __m128i shifted =
        _mm_add_epi8(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), _mm_set1_epi8(0x80 - 'a'));
    // SSE2 compares bytes as signed, so one comparison covers the whole range: 'a' (97) plus 31
    // wraps to -128, 'z' to -103, and '{' to -102, which is already outside.
    const __m128i letter = _mm_cmplt_epi8(shifted, _mm_set1_epi8(-128 + 26));
    const __m128i not_part =
        _mm_or_si128(_mm_or_si128(_mm_or_si128(nul, space), _mm_or_si128(line_feed, stop)),
                     _mm_or_si128(letter, is(',')));
    const auto bits = [](__m128i lanes) {
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(lanes)));
    };
    // Flips the low 16 bits only. A full complement would set the bits above them, which would
    // spill into the next parts when the masks are joined.
    return {bits(blank), bits(not_part) ^ 0xFFFF, bits(stop), bits(etx)};
}

class_masks classify_sse2(const unsigned char* window)
{
    class_masks masks{};
    for (std::size_t part = 0; part < 4; ++part) {
        const class_masks some = classify_16_sse2(window + 16 * part);
        masks.blank |= some.blank << (16 * part);
        masks.part |= some.part << (16 * part);
        masks.stop |= some.stop << (16 * part);
        masks.etx |= some.etx << (16 * part);
    }
    return masks;
}

// The target attribute compiles this for AVX2 even where the rest of the build may not use it, so
// it may run only after has_avx2() has said yes.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i equal_avx2(__m256i bytes, char c)
{
    return _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(c));
}

[[gnu::target("avx2"), gnu::always_inline]] inline std::uint64_t bits_avx2(__m256i lanes)
{
    // Through unsigned first: the mask comes as an int, and with byte 31 in the class it is
    // negative, so widening it directly would set the upper 32 bits as well.
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(lanes)));
}

[[gnu::target("avx2")]] class_masks classify_32_avx2(const unsigned char* at)
{
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
#define is(c) equal_avx2(bytes, c)
    const __m256i nul = is('\0');
    const __m256i space = is(' ');
    const __m256i line_feed = is('\n');
    const __m256i etx = is(ETX);
    const __m256i stop = _mm256_or_si256(_mm256_or_si256(is(';'), is(':')), etx);
    const __m256i blank = _mm256_or_si256(
        _mm256_or_si256(_mm256_or_si256(nul, space), _mm256_or_si256(line_feed, is('\t'))),
        is('\r'));
    const __m256i shifted = _mm256_add_epi8(_mm256_or_si256(bytes, _mm256_set1_epi8(0x20)),
                                            _mm256_set1_epi8(0x80 - 'a'));
    // AVX2 has only the greater-than comparison for bytes, hence the swapped operands.
    const __m256i letter = _mm256_cmpgt_epi8(_mm256_set1_epi8(-128 + 26), shifted);
    const __m256i not_part = _mm256_or_si256(
        _mm256_or_si256(_mm256_or_si256(nul, space), _mm256_or_si256(line_feed, stop)),
        _mm256_or_si256(letter, is(',')));
#undef is
    // As in the SSE2 form, the flip stays within the bytes read, here 32, so that the upper half
    // is free for the other mask.
    return {bits_avx2(blank), bits_avx2(not_part) ^ 0xFFFFFFFF, bits_avx2(stop), bits_avx2(etx)};
}

[[gnu::target("avx2")]] class_masks classify_avx2(const unsigned char* window)
{
    const class_masks low = classify_32_avx2(window);
    const class_masks high = classify_32_avx2(window + 32);
    return {low.blank | (high.blank << 32), low.part | (high.part << 32),
            low.stop | (high.stop << 32), low.etx | (high.etx << 32)};
}

[[gnu::target("avx512bw"), gnu::always_inline]] inline __mmask64 equal_avx512bw(__m512i bytes,
                                                                                char c)
{
    return _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(c));
}

[[gnu::target("avx512bw")]] class_masks classify_avx512bw(const unsigned char* window)
{
    const __m512i bytes = _mm512_loadu_si512(window);
#define is(c) equal_avx512bw(bytes, c)
    const __mmask64 nul = is('\0');
    const __mmask64 space = is(' ');
    const __mmask64 line_feed = is('\n');
    const __mmask64 etx = is(ETX);
    const __mmask64 stop = is(';') | is(':') | etx;
    // Here an unsigned comparison exists, so 'a' to 'z' become 0 to 25, and a byte below 'a' wraps
    // to a large value and fails the test.
    const __mmask64 letter = _mm512_cmplt_epu8_mask(
        _mm512_sub_epi8(_mm512_or_si512(bytes, _mm512_set1_epi8(0x20)), _mm512_set1_epi8('a')),
        _mm512_set1_epi8(26));
    // The masks fill all 64 bits, so a plain complement is enough.
    return {nul | space | line_feed | is('\t') | is('\r'),
            ~(nul | space | line_feed | stop | letter | is(',')), stop, etx};
#undef is
}

bool has_avx2()
{
    // Needed where the check runs before static constructors have; repeating it does no harm.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}

bool has_avx512bw()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512bw") != 0;
}

#endif

// Each name that form_for can return in a build has to be in this list, or choose_widest would
// find nothing to set.
constexpr std::array forms = {
    classifier_form{"plain", classify_plain, always},
#if POLYXY_SIMD
    classifier_form{"sse2", classify_sse2, always},
    classifier_form{"avx2", classify_avx2, has_avx2},
    classifier_form{"avx512bw", classify_avx512bw, has_avx512bw},
#endif
};

// Null until a form is chosen. It is set together with classify_window, so that the name reported
// is that of the form that runs.
const classifier_form* form_in_use = nullptr;

void choose_widest()
{
    // No runs_here() test is needed here, as the features come from the same checks.
    const std::string_view name = form_for(features_here());
    for (const classifier_form& form : forms) {
        if (form.name == name) {
            form_in_use = &form;
            classify_window = form.classify;
        }
    }
}

class_masks choose_and_classify(const unsigned char* window)
{
    choose_widest();
    // The pointer no longer leads here by now, so this calls the chosen form and does not recurse.
    return classify_window(window);
}

}  // namespace

// Set at compile time, so that static initialisers in other files can already call through it.
constinit classify_function classify_window = choose_and_classify;

processor_features features_here()
{
#if POLYXY_SIMD
    // The build's own instructions include SSE2 (build_options.h).
    return {.sse2 = true, .avx2 = has_avx2(), .avx512bw = has_avx512bw()};
#else
    return {};
#endif
}

// Depends on its argument alone, so the choice can be tried for processors other than this one.
// Without the vector forms the argument is ignored.
std::string_view form_for([[maybe_unused]] processor_features features)
{
#if POLYXY_SIMD
    if (features.avx512bw) {
        return "avx512bw";
    }
    if (features.avx2) {
        return "avx2";
    }
    if (features.sse2) {
        return "sse2";
    }
#endif
    return "plain";
}

// Lists every form built, including those this processor cannot run: check runs_here() before
// calling one.
std::span<const classifier_form> classifier_forms()
{
    return forms;
}

std::string_view classifier_in_use()
{
    // Asked before the first window, it makes the choice now, so that the answer matches what that
    // window will get.
    if (form_in_use == nullptr) {
        choose_widest();
    }
    return form_in_use->name;
}

// An unknown name and a form that does not run here both give false, and the form in use stays as
// it was.
bool use_classifier(std::string_view name)
{
    for (const classifier_form& form : forms) {
        if (form.name == name && form.runs_here()) {
            form_in_use = &form;
            classify_window = form.classify;
            return true;
        }
    }
    return false;
}

}  // namespace polyxy
