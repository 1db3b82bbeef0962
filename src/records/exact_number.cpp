/*
 * Whole numbers within ±1e15 take the integer overload, so 1000000 stays plain where the shortest
 * double text is 1e+06.
 */
#include "records/exact_number.h"

#include <charconv>

namespace selvano {

std::string ExactNumber(double value) {
    char buffer[64];
    const auto result =
        IsSmallWholeNumber(value)
            ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value))
            : std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace selvano
