// Digit classes of single characters, by table: the decoder asks them for every character
// of every frame.
#pragma once

#include <array>

namespace selvano {

namespace digits_detail {

constexpr std::array<signed char, 256> HexValues() {
    std::array<signed char, 256> values{};
    values.fill(-1);
    for (int d = 0; d < 10; ++d) {
        values['0' + d] = static_cast<signed char>(d);
    }
    for (int d = 0; d < 6; ++d) {
        values['A' + d] = static_cast<signed char>(10 + d);
        values['a' + d] = static_cast<signed char>(10 + d);
    }
    return values;
}

inline constexpr std::array<signed char, 256> kHexValues = HexValues();

}  // namespace digits_detail

// The value of a hexadecimal digit in either case, or -1 for any other character.
constexpr int HexDigitValue(char c) {
    return digits_detail::kHexValues[static_cast<unsigned char>(c)];
}

constexpr bool IsHexDigit(char c) {
    return HexDigitValue(c) >= 0;
}

constexpr bool IsDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace selvano
