// The history view's reduction of a channel to pixel columns: the lowest and highest value
// of each column, this station's and other stations' frames apart, suspect frames, and
// pass boundaries (a gap of 20 minutes or more) inside a column.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ui/history/history_columns.h"

namespace selvano {
namespace {

constexpr std::int64_t kMinute = 60'000;

struct Point {
    std::int64_t minute;
    double value;
    std::uint8_t mark;
};

HistoryPoints PointsOf(const std::vector<Point>& points) {
    HistoryPoints history;
    for (const Point& p : points) {
        const bool other = (p.mark & kPointOtherStation) != 0;
        history.Add(p.minute * kMinute, p.value, p.mark,
                    SeriesStation{other ? "OTHER" : "K1ABC", !other});
    }
    return history;
}

struct ExpectedColumn {
    double ownLowest, ownHighest;  // NaN-free: an empty range is written +inf, -inf
    bool hasOther;
    double otherValue;
    bool hasSuspect;
    double suspectLowest;
    bool passStarts;
    bool ownJoinsPrevious;
    std::uint32_t points;
};

TEST(HistoryColumns, ColumnsHoldTheirLowestAndHighestAcrossAPassBoundary) {
    // Columns of one hour from minute 0. The first pass ends at minute 10; the next starts
    // at minute 50 in the same column and runs into the second column; a third starts at
    // minute 150. The frame at minute 200 lies after the span.
    const HistoryPoints points = PointsOf({
        {5, 3.0, 0},
        {10, 7.0, 0},
        {50, 2.0, 0},
        {65, 4.0, 0},
        {70, 9.0, kPointOtherStation},
        {150, 1.0, kPointSuspect},
        {155, 6.0, kPointSuspect | kPointOtherStation},
        {200, 100.0, 0},
    });
    const ColumnSpan span{0.0, 60.0 * kMinute, 3};
    const auto columns = ReduceToColumns(points, span);
    ASSERT_EQ(columns.size(), 3u);
    const ExpectedColumn expected[] = {
        {2.0, 7.0, false, 0.0, false, 0.0, true, false, 3},
        {4.0, 4.0, true, 9.0, false, 0.0, false, true, 2},
        {1.0, 1.0, true, 6.0, true, 1.0, true, false, 2},
    };
    for (std::size_t c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        const HistoryColumn& column = columns[c];
        EXPECT_EQ(column.own.lowest, expected[c].ownLowest);
        EXPECT_EQ(column.own.highest, expected[c].ownHighest);
        EXPECT_EQ(!column.other.Empty(), expected[c].hasOther);
        if (expected[c].hasOther) {
            EXPECT_EQ(column.other.lowest, expected[c].otherValue);
        }
        EXPECT_EQ(!column.suspect.Empty(), expected[c].hasSuspect);
        if (expected[c].hasSuspect) {
            EXPECT_EQ(column.suspect.lowest, expected[c].suspectLowest);
            EXPECT_EQ(column.suspect.highest, 6.0);
        }
        EXPECT_EQ(column.passStarts, expected[c].passStarts);
        EXPECT_EQ(column.ownJoinsPrevious, expected[c].ownJoinsPrevious);
        EXPECT_EQ(column.endPoint - column.firstPoint, expected[c].points);
    }
    // The line leaves the first column at the last own value before the boundary's pass.
    EXPECT_EQ(columns[0].ownFirst, 3.0);
    EXPECT_EQ(columns[0].ownLast, 2.0);
}

TEST(HistoryColumns, AGapOfExactlyTwentyMinutesStartsAPass) {
    const HistoryPoints points = PointsOf({{0, 1.0, 0}, {19, 2.0, 0}, {39, 3.0, 0}});
    const auto columns = ReduceToColumns(points, {0.0, 1.0 * kMinute, 60});
    EXPECT_TRUE(columns[0].passStarts);
    EXPECT_FALSE(columns[19].passStarts);
    EXPECT_TRUE(columns[19].ownJoinsPrevious);
    EXPECT_TRUE(columns[39].passStarts);
    EXPECT_FALSE(columns[39].ownJoinsPrevious);
}

// Columns of hundreds of frames, as a year's view has: two passes of 600 frames ten seconds
// apart, the second three hours after the first, with a few frames that stand out.
TEST(HistoryColumns, ColumnsOfManyFramesKeepTheirExtremesAndBoundaries) {
    constexpr std::int64_t kSecond = 1000;
    HistoryPoints points;
    for (int pass = 0; pass < 2; ++pass) {
        for (int n = 0; n < 600; ++n) {
            double value = pass == 0 ? 1.0 : 5.0;
            std::uint8_t mark = 0;
            if (pass == 0 && n == 300) {
                value = -2.0;
            } else if (pass == 0 && n == 437) {
                value = 9.0;
                mark = kPointSuspect;
            } else if (pass == 1 && n == 500) {
                value = 7.0;
                mark = kPointOtherStation;
            }
            const bool other = (mark & kPointOtherStation) != 0;
            points.Add(pass * 180 * kMinute + n * 10 * kSecond, value, mark,
                       SeriesStation{other ? "B" : "A", !other});
        }
    }
    // One column of a day.
    const auto day = ReduceToColumns(points, {0.0, 1440.0 * kMinute, 1});
    EXPECT_EQ(day[0].own.lowest, -2.0);
    EXPECT_EQ(day[0].own.highest, 9.0);
    EXPECT_EQ(day[0].suspect.lowest, 9.0);
    EXPECT_EQ(day[0].other.highest, 7.0);
    EXPECT_EQ(day[0].endPoint - day[0].firstPoint, 1200u);
    EXPECT_EQ(day[0].ownFirst, 1.0);
    EXPECT_EQ(day[0].ownLast, 5.0);

    // Columns of half an hour (180 frames): the first pass over columns 0 to 3, the second
    // from column 6 on.
    const auto halfHours = ReduceToColumns(points, {0.0, 30.0 * kMinute, 10});
    const bool passStarts[] = {true, false, false, false, false, false, true, false, false, false};
    const bool joins[] = {false, true, true, true, false, false, false, true, true, true};
    for (std::size_t c = 0; c < 10; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(halfHours[c].passStarts, passStarts[c]);
        EXPECT_EQ(halfHours[c].ownJoinsPrevious, joins[c]);
    }
    EXPECT_EQ(halfHours[1].own.lowest, -2.0);      // frame 300 of the first pass, at 50 minutes
    EXPECT_EQ(halfHours[2].suspect.highest, 9.0);  // frame 437, at 72 minutes
    EXPECT_TRUE(halfHours[4].EmptyColumn());
    EXPECT_EQ(halfHours[8].other.lowest, 7.0);  // frame 500 of the second, at 263 minutes
    EXPECT_TRUE(halfHours[7].other.Empty());
}

TEST(HistoryColumns, ASpanBeforeOrAfterEveryFrameHasEmptyColumns) {
    const HistoryPoints points = PointsOf({{100, 1.0, 0}, {101, 2.0, 0}});
    for (const double start : {0.0, 200.0 * kMinute}) {
        for (const HistoryColumn& column : ReduceToColumns(points, {start, 1.0 * kMinute, 50})) {
            EXPECT_TRUE(column.EmptyColumn());
        }
    }
    EXPECT_TRUE(ReduceToColumns(HistoryPoints{}, {0.0, 1.0, 10}).size() == 10u);
}

}  // namespace
}  // namespace selvano
