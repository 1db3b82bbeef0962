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

// The text of a channel's value by its field's display rule in kFrameFields, or nothing
// when the rule gives the value no text (the value panel then keeps the text it had).
std::optional<std::string> ChannelText(int channel, double value, std::string_view decimalMark);

}  // namespace selvano
