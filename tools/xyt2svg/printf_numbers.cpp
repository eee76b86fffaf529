#include "printf_numbers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace xyt2svg {

namespace {

std::string print(const char* format, int precision, double value)
{
    char text[400];  // the digits of the largest double in fixed notation, and more
    const int size = std::snprintf(text, sizeof text, format, precision, value);
    return size > 0 ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

}  // namespace

std::string printf_shortest(double value)
{
    // printf rounds correctly, so the first precision that reads back gives
    // the shortest digits, with no zero at their end.
    std::string scientific;
    int precision = 0;
    for (; precision < 17; ++precision) {
        scientific = print("%.*e", precision, value);
        if (std::strtod(scientific.c_str(), nullptr) == value) {
            break;
        }
    }
    const std::size_t e = scientific.find('e');
    if (e == std::string::npos) {
        return scientific;  // inf or nan
    }
    const auto exponent = static_cast<int>(std::strtol(scientific.c_str() + e + 1, nullptr, 10));
    // The same digits in fixed notation: as many decimals as they reach
    // below the units, or none for a whole number.
    const int decimals = precision > exponent ? precision - exponent : 0;
    std::string fixed = print("%.*f", decimals, value);
    return fixed.size() <= scientific.size() ? fixed : scientific;
}

std::string printf_general3(double value)
{
    return print("%.*g", 3, value);
}

}  // namespace xyt2svg
