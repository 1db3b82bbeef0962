#pragma once

#include <algorithm>
#include <span>

namespace selvano {

// Adds one to the decimal number whose digits fill `digits`, in place: the last digit that
// is not a 9 goes up by one and the nines after it turn to zeros. False, the digits left as
// they were, when the sum takes one digit more (all nines). Line and frame numbers mostly
// move on by one from row to row, and this is a step for nine numbers in ten, where writing
// the number anew costs a division per digit.
inline bool IncrementDecimal(std::span<char> digits) {
    for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
        if (*digit != '9') {
            ++*digit;
            std::fill(digits.rbegin(), digit, '0');
            return true;
        }
    }
    return false;
}

}  // namespace selvano
