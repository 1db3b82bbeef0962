#include "scan/log_time_stamp.h"

#include <gtest/gtest.h>

#include <string>

namespace selvano {
namespace {

struct StampCase {
    std::string line;
    std::size_t length;  // 0: no stamp
    std::string utc;     // empty: no time kept
};

class LogTimeStampForms : public testing::TestWithParam<StampCase> {};

TEST_P(LogTimeStampForms, AreTakenOffWithTheirUtcTime) {
    const StampCase& c = GetParam();
    const auto stamp = ReadLogTimeStamp(c.line);
    if (c.length == 0) {
        EXPECT_FALSE(stamp.has_value());
        return;
    }
    ASSERT_TRUE(stamp.has_value());
    EXPECT_EQ(stamp->length, c.length);
    EXPECT_EQ(stamp->utc ? FormatReceptionTime(*stamp->utc) : std::string(), c.utc);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LogTimeStampForms,
    testing::Values(
        StampCase{"RX (2026-11-14 18:37Z): SEL01", 23, "2026-11-14T18:37:00.000Z"},
        StampCase{"2026-11-14 18:37:02Z SEL01", 20, "2026-11-14T18:37:02.000Z"},
        StampCase{"2026-11-14T18:37:02Z", 20, "2026-11-14T18:37:02.000Z"},
        StampCase{"2026-11-14 18:37:02 UTC: x", 24, "2026-11-14T18:37:02.000Z"},
        StampCase{"2026-11-14 18:37:02utc", 22, "2026-11-14T18:37:02.000Z"},
        StampCase{"2026-11-14 18:37:02.8Z", 22, "2026-11-14T18:37:02.800Z"},
        StampCase{"2026-11-14 18:37:02.123456Z", 27, "2026-11-14T18:37:02.123Z"},
        StampCase{"[2026-11-14 18:37:02Z] x", 22, "2026-11-14T18:37:02.000Z"},
        StampCase{"2028-02-29 23:59:59Z", 20, "2028-02-29T23:59:59.000Z"},
        // Local time, or no zone at all: the stamp is taken off, its time not guessed.
        StampCase{"2026-11-14 18:37:02 x", 19, ""}, StampCase{"RX (2026-11-14 18:37):", 22, ""},
        StampCase{"2026-11-14 18:37:02+01:00", 0, ""},
        // Not a stamp: no date, no such day or hour, text glued on, unclosed brackets.
        StampCase{"18:37Z SEL01", 0, ""}, StampCase{"2026-11-14", 0, ""},
        StampCase{"2026-02-30 18:37Z", 0, ""}, StampCase{"2026-11-14 24:00Z", 0, ""},
        StampCase{"2026-11-14 18:60Z", 0, ""}, StampCase{"2026-11-14 18:37:60Z", 0, ""},
        StampCase{"2026-11-14 18:37ZSEL01", 0, ""}, StampCase{"RX (2026-11-14 18:37Z", 0, ""},
        StampCase{" 2026-11-14 18:37Z", 0, ""}, StampCase{"2026-11-14 18:37:02.Z", 0, ""}));

}  // namespace
}  // namespace selvano
