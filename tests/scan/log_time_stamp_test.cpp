#include "scan/log_time_stamp.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace selvano {
namespace {

struct StampCase {
    std::string line;
    std::size_t length;  // 0: no stamp
    std::string utc;     // empty: no time kept
};

// Names each case by its line, so that its test's name is the same from run to run.
void PrintTo(const StampCase& c, std::ostream* os) {
    *os << c.line;
}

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

        // fldigi's receive line names frequency and mode before the stamp.
        StampCase{"RX 145825000 : CW (2026-11-14 18:37Z): SEL01", 38, "2026-11-14T18:37:00.000Z"},
        StampCase{"RX 7030000 : CW (2026-11-14 18:37:02Z): x", 39, "2026-11-14T18:37:02.000Z"},
        // As `date` writes them: --iso-8601=seconds, =minutes, =hours and =ns, and
        // --rfc-3339=seconds and =ns, in UTC and in zones east and west of it.
        StampCase{"2026-11-14T09:49:10+00:00 x", 25, "2026-11-14T09:49:10.000Z"},
        StampCase{"2026-11-14T10:49:10+01:00", 25, "2026-11-14T09:49:10.000Z"},
        StampCase{"2026-11-14T04:49:10-05:00", 25, "2026-11-14T09:49:10.000Z"},
        StampCase{"2026-11-14T09:49+00:00", 22, "2026-11-14T09:49:00.000Z"},
        StampCase{"2026-11-14T09+00:00", 19, "2026-11-14T09:00:00.000Z"},
        StampCase{"2026-11-14T09:49:10,123456789+00:00", 35, "2026-11-14T09:49:10.123Z"},
        StampCase{"2026-11-14 09:49:10+00:00", 25, "2026-11-14T09:49:10.000Z"},
        StampCase{"2026-11-14 10:49:10.123456789+01:00", 35, "2026-11-14T09:49:10.123Z"},
        StampCase{"2026-11-15 01:30:00+0200", 24, "2026-11-14T23:30:00.000Z"},
        StampCase{"2026-11-14T09:49:10-00:00", 25, "2026-11-14T09:49:10.000Z"},
        StampCase{"[2026-11-14T09:49:10+00:00] x", 27, "2026-11-14T09:49:10.000Z"},
        // A clock's long fractions, the leap second and the end of the day.
        StampCase{"2026-11-14 18:37:02.123456789012Z", 33, "2026-11-14T18:37:02.123Z"},
        StampCase{"2026-12-31 23:59:60Z", 20, "2027-01-01T00:00:00.000Z"},
        StampCase{"2026-12-31 23:59:60.5Z", 22, "2027-01-01T00:00:00.500Z"},
        StampCase{"2026-11-14 24:00Z", 17, "2026-11-15T00:00:00.000Z"},
        StampCase{"2026-11-14T24:00:00Z", 20, "2026-11-15T00:00:00.000Z"},
        // Not a stamp: no date, no such day or hour, text glued on, unclosed brackets.
        StampCase{"18:37Z SEL01", 0, ""}, StampCase{"2026-11-14", 0, ""},
        StampCase{"2026-02-30 18:37Z", 0, ""}, StampCase{"2026-11-14 24:01Z", 0, ""},
        StampCase{"2026-11-14 24:00:00.5Z", 0, ""}, StampCase{"2026-11-14 18:37:60Z", 0, ""},
        StampCase{"2026-11-14 18:37+24:00", 0, ""}, StampCase{"2026-11-14 18:37+01:", 0, ""},
        StampCase{"RX 145825000 (2026-11-14 18:37Z):", 0, ""},
        StampCase{"2026-11-14 18:37:02.1234567890123456789Z", 0, ""},
        StampCase{"2026-11-14 18:60Z", 0, ""}, StampCase{"2026-11-14 18:37ZSEL01", 0, ""},
        StampCase{"RX (2026-11-14 18:37Z", 0, ""}, StampCase{" 2026-11-14 18:37Z", 0, ""},
        StampCase{"2026-11-14 18:37:02.Z", 0, ""}));

}  // namespace
}  // namespace selvano
