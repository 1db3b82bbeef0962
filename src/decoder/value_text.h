// How channel values are written as text: the two number forms of the value panel, the
// exact form of data files, and the texts the panel shows for each channel.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace selvano {

// Pattern "0.00": two decimals, rounded to nearest, no grouping, leading minus sign.
std::string TwoDecimals(double value, std::string_view decimalMark);

// The general form: rounded to 15 significant digits, written as short as that allows
// (86400, -1, 3.92156862745098), with an exponent only for very large or small values.
std::string GeneralNumber(double value, std::string_view decimalMark);

// The shortest text that reads back as the same double, '.' as the decimal mark; whole
// numbers without a decimal point (123456, 1250). For data files.
std::string ExactNumber(double value);
void AppendExactNumber(std::string& out, double value);

// True for the whole numbers that ExactNumber writes as plain integers.
inline bool IsSmallWholeNumber(double value) {
    constexpr double kLargestPlainInteger = 1e15;
    return value > -kLargestPlainInteger && value < kLargestPlainInteger &&
           static_cast<double>(static_cast<long long>(value)) == value;
}

// Eight binary digits of b, most significant first.
std::string ByteToBinary(std::uint8_t b);

// The text the value panel shows for a channel's value, or nothing when the panel keeps
// the text it had (data type other than 0, mode other than 1 or 2).
std::optional<std::string> ChannelText(int channel, double value, std::string_view decimalMark);

}  // namespace selvano
