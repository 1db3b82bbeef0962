/*
 * Checks that ExactNumber writes whole doubles with no fraction, and writes values such as 1/3 or
 * a computed current as text that std::stod reads back to the identical double.
 */
#include "records/exact_number.h"

#include <gtest/gtest.h>

#include <string>

namespace selvano {
namespace {

TEST(ExactNumber, ReadsBackAsTheSameDouble) {
    EXPECT_EQ(ExactNumber(123456.0), "123456");
    EXPECT_EQ(ExactNumber(1250.0), "1250");
    EXPECT_EQ(ExactNumber(-1.0), "-1");
    EXPECT_EQ(ExactNumber(1e9), "1000000000");
    EXPECT_EQ(ExactNumber(0.1), "0.1");
    const double third = 1.0 / 3.0;
    EXPECT_EQ(std::stod(ExactNumber(third)), third);
    const double current = (1000.0 * (5.0 / 6.0)) * ((128.0 / 51.0) - 2.5);
    EXPECT_EQ(std::stod(ExactNumber(current)), current);
}

}  // namespace
}  // namespace selvano
