/*
 * Checks the text helpers for shown values. TwoDecimals rounds to hundredths. GeneralNumber writes
 * at most fifteen significant digits without trailing zeros. Both use a decimal mark the caller
 * gives, which may be several bytes long. ByteToBinary writes eight bits. ChannelText picks, for
 * each channel, a word for a coded value, one of these number formats, or no text at all.
 */
#include "decoder/value_text.h"

#include <gtest/gtest.h>

#include "decoder/frame_format.h"

namespace selvano {
namespace {

TEST(TwoDecimals, RoundsToHundredthsWithTheGivenMark) {
    EXPECT_EQ(TwoDecimals(3.92156862745098, "."), "3.92");
    EXPECT_EQ(TwoDecimals(0.0, "."), "0.00");
    EXPECT_EQ(TwoDecimals(-2083.3333333333335, "."), "-2083.33");
    EXPECT_EQ(TwoDecimals(5.0, "."), "5.00");
    // 24.8976 rounds up to 24.90, and the trailing zero is kept.
    EXPECT_EQ(TwoDecimals(24.8976, "."), "24.90");
    EXPECT_EQ(TwoDecimals(1250.0, ","), "1250,00");
    // The two-byte mark replaces the point whole, so -62.048 becomes "-62", the mark, then "05".
    EXPECT_EQ(TwoDecimals(-62.048, "\xD9\xAB"),
              "-62\xD9\xAB"
              "05");  // Arabic decimal mark
}

TEST(GeneralNumber, WritesFifteenSignificantDigitsAtMost) {
    EXPECT_EQ(GeneralNumber(86400.0, "."), "86400");
    EXPECT_EQ(GeneralNumber(-1.0, "."), "-1");
    EXPECT_EQ(GeneralNumber(255.0, "."), "255");
    // Even ten digits with a sign come out in full, not in exponent form.
    EXPECT_EQ(GeneralNumber(-2147483648.0, "."), "-2147483648");
    // 200/51 is 3.9215686274509802...; fifteen significant digits stop before the 02, and rounding
    // does not change the last digit.
    EXPECT_EQ(GeneralNumber(200.0 / 51.0, "."), "3.92156862745098");
    EXPECT_EQ(GeneralNumber(0.5, ","), "0,5");
}

TEST(ByteToBinary, WritesEightDigitsMostSignificantFirst) {
    EXPECT_EQ(ByteToBinary(0), "00000000");
    EXPECT_EQ(ByteToBinary(5), "00000101");
    EXPECT_EQ(ByteToBinary(10), "00001010");
    EXPECT_EQ(ByteToBinary(15), "00001111");
    EXPECT_EQ(ByteToBinary(128), "10000000");
    EXPECT_EQ(ByteToBinary(255), "11111111");
}

struct ChannelTextCase {
    int channel;
    double value;
    // std::nullopt means ChannelText has no text for this channel and value.
    std::optional<std::string> expected;
};

void PrintTo(const ChannelTextCase& c, std::ostream* os) {
    *os << "channel " << c.channel << " value " << c.value;
}

class ChannelTextOf : public testing::TestWithParam<ChannelTextCase> {};

TEST_P(ChannelTextOf, IsWhatThePanelShows) {
    const ChannelTextCase& c = GetParam();
    EXPECT_EQ(ChannelText(c.channel, c.value, "."), c.expected)
        << "channel " << c.channel << " value " << c.value;
}

// Data type shows HK for 0. Mode shows SAFE for 1 and HEATER for 2. Channels 2 to 4 use two
// decimals, and 5 and 8 the general form. Fuse shows FUSE WKD for 1 and OK for 0 and 2. Status is
// shown in binary. Channel 9 lies past the nine channels and gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Channels, ChannelTextOf,
    testing::Values(ChannelTextCase{0, 0, "HK"}, ChannelTextCase{0, 3, std::nullopt},
                    ChannelTextCase{1, 1, "SAFE"}, ChannelTextCase{1, 2, "HEATER"},
                    ChannelTextCase{1, 0, std::nullopt}, ChannelTextCase{1, 3, std::nullopt},
                    ChannelTextCase{2, 5, "5.00"}, ChannelTextCase{3, -2083.3333, "-2083.33"},
                    ChannelTextCase{4, 24.8976, "24.90"}, ChannelTextCase{5, -1, "-1"},
                    ChannelTextCase{5, 123456, "123456"}, ChannelTextCase{6, 0, "OK"},
                    ChannelTextCase{6, 1, "FUSE WKD"}, ChannelTextCase{6, 2, "OK"},
                    ChannelTextCase{7, 10, "00001010"}, ChannelTextCase{7, 15, "00001111"},
                    ChannelTextCase{8, 255, "255"}, ChannelTextCase{9, 1, std::nullopt}));

}  // namespace
}  // namespace selvano
