/*
 * Checks ParseRecordingTime. A single date-and-time string is read as UTC with either a T or a
 * space between the parts. Impossible calendar values and other layouts give nothing. A
 * two-argument form reads the separate date and time fields of a broadcast-wave header, written
 * with colons and dashes.
 */
#include "audio/recording_start_time.h"

#include <gtest/gtest.h>

namespace selvano {
namespace {

TEST(RecordingStartTime, ReadsDateAndTimeAsUtcOrNothing) {
    struct Case {
        const char* date_time;
        const char* utc;  // nullptr: no time
    };
    // 2024-02-29 is accepted and 2026-02-29 refused, because only 2024 is a leap year; hour 24 is
    // refused too.
    const Case cases[] = {
        {"2026-11-14T10:20:30Z", "2026-11-14T10:20:30Z"},
        {"2026-11-14 10:20:30", "2026-11-14T10:20:30Z"},
        {"2024-02-29T23:59:59", "2024-02-29T23:59:59Z"},
        {"2026-02-29T10:20:30", nullptr},  // no such day
        {"2026-11-14T24:00:00", nullptr},
        {"14 Nov 2026 10:20", nullptr},
        {"recorded on the roof", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const auto time = ParseRecordingTime(c.date_time);
        if (c.utc == nullptr) {
            EXPECT_FALSE(time) << c.date_time;
        } else {
            ASSERT_TRUE(time) << c.date_time;
            EXPECT_EQ(FormatUtc(*time), c.utc);
        }
    }
}

TEST(RecordingStartTime, ReadsTheSeparateFieldsOfABroadcastWaveHeader) {
    const auto time = ParseRecordingTime("2026:11:14", "10-20-30");
    ASSERT_TRUE(time);
    EXPECT_EQ(FormatUtc(*time), "2026-11-14T10:20:30Z");
}

}  // namespace
}  // namespace selvano
