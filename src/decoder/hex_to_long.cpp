/*
 * Parses hexadecimal field text into a signed 32-bit value. It skips an optional prefix and any
 * leading zeros, then shifts up to eight digits into an unsigned word that is reinterpreted as
 * signed.
 */
#include "decoder/hex_to_long.h"

#include "decoder/digits.h"

namespace selvano {

namespace {

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool StartsWithMarker(std::string_view text, char first, char second) {
    return text.size() >= 2 && Upper(text[0]) == first && Upper(text[1]) == second;
}

}  // namespace

std::int32_t HexToLong(std::string_view text) {
    std::string_view digits = text;
    // The Upper calls make the test case-insensitive, so "0x" and "&h" are also removed.
    if (StartsWithMarker(text, '0', 'X') || StartsWithMarker(text, '&', 'H')) {
        digits.remove_prefix(2);
    }

    std::uint32_t value = 0;
    int significant = 0;
    for (char c : digits) {
        const int digit = HexDigitValue(c);
        if (digit < 0) {
            break;
        }
        if (significant == 0 && digit == 0) {
            continue;  // leading zeros do not count towards the eight digits
        }
        // A ninth significant digit would not fit in 32 bits, so the whole text reads as 0.
        // "000000001", by contrast, has one significant digit and gives 1.
        if (++significant > 8) {
            return 0;
        }
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    // "FFFFFFFF" builds 0xFFFFFFFF, which reads as -1 once reinterpreted.
    return static_cast<std::int32_t>(value);
}

}  // namespace selvano
