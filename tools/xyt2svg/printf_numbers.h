// Numbers as text through printf, for a C++ library whose std::to_chars and
// std::from_chars take no floating-point values (emscripten 3.1.6's libc++).
// The text is the one std::to_chars writes, so that a picture is the same
// bytes whichever library drew it.
#pragma once

#include <string>

namespace xyt2svg {

// What std::to_chars(first, last, value) writes for a finite value: the
// fewest characters that read back as `value`, in fixed or in scientific
// notation, fixed on a tie; a whole number in fixed notation has its exact
// digits.
std::string printf_shortest(double value);

// What std::to_chars(first, last, value, std::chars_format::general, 3)
// writes.
std::string printf_general3(double value);

}  // namespace xyt2svg
