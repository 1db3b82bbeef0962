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
        digits += (b & mask) == mask ? '1' : '0';
    }
    return digits;
}

std::optional<std::string> ChannelText(int channel, double value, std::string_view decimalMark) {
    if (channel < 0 || channel >= kChannelCount) {
        return std::nullopt;
    }
    switch (channel) {
        case kChannelDataType:
            if (value == 0) {
                return "HK";
            }
            return std::nullopt;
        case kChannelMode:
            if (value == 1) {
                return "SAFE";
            }
            if (value == 2) {
                return "HEATER";
            }
            return std::nullopt;
        case kChannelFuse:
            return value == 1 ? "FUSE WKD" : "OK";
        case kChannelStatus:
            // The decoder stores whole numbers 0..15 here; halves would go to the even side.
            if (!(value > -0.5 && value < 255.5)) {
                return std::nullopt;
            }
            return ByteToBinary(static_cast<std::uint8_t>(std::nearbyint(value)));
        default:
            break;
    }
    if (kFrameFields[static_cast<std::size_t>(channel)].conversion == Conversion::Plain) {
        return GeneralNumber(value, decimalMark);
    }
    return TwoDecimals(value, decimalMark);
}

}  // namespace selvano
