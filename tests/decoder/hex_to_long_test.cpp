#include "decoder/hex_to_long.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace selvano {
namespace {

struct HexCase {
    std::string text;
    std::int32_t expected;
};

void PrintTo(const HexCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class HexToLongReads : public testing::TestWithParam<HexCase> {};

TEST_P(HexToLongReads, TheExpectedNumber) {
    EXPECT_EQ(HexToLong(GetParam().text), GetParam().expected) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HexToLongReads,
    testing::Values(
        // Markers in either case, or none.
        HexCase{"FF", 255}, HexCase{"ff", 255}, HexCase{"0XFF", 255}, HexCase{"0xFF", 255},
        HexCase{"&HFF", 255}, HexCase{"&hff", 255},
        // Nothing to read.
        HexCase{"", 0}, HexCase{"0X", 0}, HexCase{"&H", 0}, HexCase{"X", 0}, HexCase{"G1", 0},
        HexCase{" 1", 0}, HexCase{"-1", 0}, HexCase{"\x80", 0},
        // Reading stops at the first character that is not a digit.
        HexCase{"1G", 1}, HexCase{"8T", 8}, HexCase{"0X001234", 0x1234}, HexCase{"0O01E498", 0},
        // Eight significant digits as a 32-bit two's-complement number.
        HexCase{"0001E240", 123456}, HexCase{"0000FFFF", 65535}, HexCase{"7FFFFFFF", 2147483647},
        HexCase{"FFFFFFFF", -1}, HexCase{"80000000", -2147483647 - 1},
        // Leading zeros are not significant; a ninth significant digit is too many.
        HexCase{"00000000000A", 10}, HexCase{"100000000", 0}, HexCase{"0X0XFF", 0}));

}  // namespace
}  // namespace selvano
