/*
 * Tests IncrementDecimal, which adds one to a string of decimal digits in place. It returns true
 * with the carried result, and returns false, leaving the string untouched, when every digit is 9
 * and a new leading digit would be needed.
 */
#include "records/decimal_digits.h"

#include <gtest/gtest.h>

#include <string>

namespace selvano {
namespace {

TEST(IncrementDecimal, CarriesIntoTheDigitsBefore) {
    // "099" becoming "100" shows that a leading zero absorbs the carry, so the string's width
    // never grows.
    const struct {
        std::string digits;
        std::string plusOne;
    } cases[] = {
        {"0", "1"},
        {"8", "9"},
        {"19", "20"},
        {"099", "100"},
        {"1999999", "2000000"},
        {"123", "124"},
        {"9999999999999999998", "9999999999999999999"},
    };
    for (const auto& c : cases) {
        std::string digits = c.digits;
        EXPECT_TRUE(IncrementDecimal(digits)) << c.digits;
        EXPECT_EQ(digits, c.plusOne);
    }
}

TEST(IncrementDecimal, LeavesAllNinesAsTheyAreForTheDigitTheyLack) {
    for (const std::string nines : {"9", "99", "999999", "9999999999999999999"}) {
        std::string digits = nines;
        EXPECT_FALSE(IncrementDecimal(digits)) << nines;
        EXPECT_EQ(digits, nines);
    }
}

}  // namespace
}  // namespace selvano
