// Numbers in data files: exact, whatever the operator's regional settings.
#pragma once

#include <string>

namespace selvano {

// The shortest text that reads back as the same double, '.' as the decimal mark; whole
// numbers without a decimal point (123456, 1250).
std::string ExactNumber(double value);

// True for the whole numbers that ExactNumber writes as plain integers.
inline bool IsSmallWholeNumber(double value) {
    constexpr double kLargestPlainInteger = 1e15;
    return value > -kLargestPlainInteger && value < kLargestPlainInteger &&
           static_cast<double>(static_cast<long long>(value)) == value;
}

}  // namespace selvano
