/*
 * Checks how a received frame and its station become the percent-encoded form body for a frame,
 * and the helpers that body is built from: hemisphere-lettered position texts, form encoding, and
 * hex of the frame's bytes.
 */
#include "share/sids_form.h"

#include <gtest/gtest.h>

namespace selvano {
namespace {

using namespace std::chrono;

TEST(SidsForm, BodyHoldsEveryFieldEncoded) {
    const Station station{
        .callSign = "IK0/DL1ABC", .latitude = 41.8, .longitude = 12.34, .noradId = 99123};
    // The 2800 ms give the timestamp its .800 fraction. The call sign's slash and the time's
    // colons come out percent-encoded, and the frame comes out as its bytes in hex.
    const ReceivedFrame frame{"SEL01CA87850001E330000305",
                              sys_days{2026y / 11 / 14} + 18h + 37min + 2800ms};
    EXPECT_EQ(SidsFormBody(frame, station, "1.0"),
              "noradID=99123&source=IK0%2FDL1ABC&timestamp=2026-11-14T18%3A37%3A02.800Z"
              "&frame=53454C30314341383738353030303145333330303030333035"
              "&locator=longLat&longitude=12.34E&latitude=41.80N&version=1.0");
}

// Azimuth and elevation are set only in this test. They follow version, rounded to two decimals:
// 231.456 becomes 231.46 and 7.004 becomes 7.00.
TEST(SidsForm, FrameHeardDuringAPassCarriesTheSatellitesAzimuthAndElevation) {
    const Station station{.callSign = "K1ABC", .latitude = 41.8, .longitude = 12.34, .noradId = 1};
    ReceivedFrame frame{"SEL01CA87850001E330000305", sys_days{2026y / 11 / 14} + 18h};
    frame.azimuthDeg = 231.456;
    frame.elevationDeg = 7.004;
    EXPECT_TRUE(SidsFormBody(frame, station, "1.0")
                    .ends_with("&version=1.0&azimuth=231.46&elevation=7.00"));
}

TEST(SidsForm, PositionTexts) {
    const struct {
        double degrees;
        const char* latitude;
        const char* longitude;
    } cases[] = {
        {41.8, "41.80N", "41.80E"},
        {-33.456, "33.46S", "33.46W"},
        {0.0, "0.00N", "0.00E"},
        {-179.999, "180.00S", "180.00W"},
    };
    // -179.999 rounds to 180.00 and keeps its S or W, and zero counts as north and east.
    for (const auto& c : cases) {
        EXPECT_EQ(LatitudeText(c.degrees), c.latitude) << c.degrees;
        EXPECT_EQ(LongitudeText(c.degrees), c.longitude) << c.degrees;
    }
}

TEST(SidsForm, FormEncoding) {
    const std::pair<std::string, std::string> cases[] = {
        {"AZaz09-._*", "AZaz09-._*"}, {"a b", "a+b"}, {"a&b=c+d", "a%26b%3Dc%2Bd"},
        {"\xC3\xA9", "%C3%A9"},       {"", ""},
    };
    for (const auto& [value, encoded] : cases) {
        EXPECT_EQ(FormEncoded(value), encoded) << value;
    }
    // Each byte becomes two uppercase hex digits, bytes above 0x7F included.
    EXPECT_EQ(FrameHex("SEL01"), "53454C3031");
    EXPECT_EQ(FrameHex("\xFF "), "FF20");
}

}  // namespace
}  // namespace selvano
