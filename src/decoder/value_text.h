// How channel values are written for the operator: the two number forms of the value
// panel, and the text of each channel by its field's display rule.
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

// Eight binary digits of b, most significant first.
std::string ByteToBinary(std::uint8_t b);

// The text the value panel shows for a channel's value, or nothing when the panel keeps
// the text it had (data type other than 0, mode other than 1 or 2).
std::optional<std::string> ChannelText(int channel, double value, std::string_view decimalMark);

}  // namespace selvano
