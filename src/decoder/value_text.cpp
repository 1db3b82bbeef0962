/*
 * Formats channel values as text for display. ToChars writes a double with std::to_chars in the
 * requested format, and WithDecimalMark swaps its '.' for the caller's decimal mark. ChannelText
 * chooses the format from the channel's display rule in kFrameFields: fixed, general, a named
 * value or eight binary digits.
 */
#include "decoder/value_text.h"

#include <charconv>
#include <cmath>

#include "decoder/frame_format.h"

namespace selvano {

namespace {

template <typename... Format>
std::string ToChars(double value, Format... format) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format...);
    return std::string(buffer, result.ptr);
}

std::string WithDecimalMark(std::string text, std::string_view decimalMark) {
    // std::to_chars writes at most one '.', so replacing the first one changes every decimal point
    // there is.
    const std::size_t point = text.find('.');
    if (point != std::string::npos) {
        text.replace(point, 1, decimalMark);
    }
    return text;
}

}  // namespace

std::string TwoDecimals(double value, std::string_view decimalMark) {
    return WithDecimalMark(ToChars(value, std::chars_format::fixed, 2), decimalMark);
}

std::string GeneralNumber(double value, std::string_view decimalMark) {
    return WithDecimalMark(ToChars(value, std::chars_format::general, 15), decimalMark);
}

std::string ByteToBinary(std::uint8_t b) {
    std::string digits;
    for (unsigned mask = 128; mask != 0; mask >>= 1) {
        // mask runs 128, 64, and so on down to 1, so the most significant bit comes first; 5 gives
        // "00000101".
        digits += (b & mask) == mask ? '1' : '0';
    }
    return digits;
}

std::optional<std::string> ChannelText(int channel, double value, std::string_view decimalMark) {
    if (channel < 0 || channel >= kChannelCount) {
        return std::nullopt;
    }
    const DisplayRule& rule = kFrameFields[static_cast<std::size_t>(channel)].display;
    switch (rule.shown) {
        case Shown::TwoDecimals:
            return TwoDecimals(value, decimalMark);
        case Shown::General:
            return GeneralNumber(value, decimalMark);
        case Shown::Named:
            for (const ValueName& name : rule.names) {
                // The comparison is exact, so a name matches only a value stored exactly as
                // listed.
                if (value == name.value) {
                    return std::string(name.text);
                }
            }
            // An empty otherwise text means the rule has no fallback, and the value gets no text.
            if (rule.otherwise.empty()) {
                return std::nullopt;
            }
            return std::string(rule.otherwise);
        case Shown::EightBits:
            // The decoder stores whole numbers 0..15 here; halves would go to the even side.
            if (!(value > -0.5 && value < 255.5)) {
                return std::nullopt;
            }
            return ByteToBinary(static_cast<std::uint8_t>(std::nearbyint(value)));
    }
    // Reached only for a Shown value that none of the cases name.
    return std::nullopt;
}

}  // namespace selvano
