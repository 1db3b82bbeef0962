// The history view's reduction of a channel to pixel columns: for each column of a time
// span, the lowest and highest value of the frames received in it, so that a year of
// frames draws as fast as one pass. No toolkit code.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/history/history_points.h"

namespace selvano {

struct HistoryColumn {
    ValueRange own;      // this station's frames
    ValueRange other;    // other stations' frames
    ValueRange suspect;  // frames of either marked suspect (also counted above)
    // This station's first and last value in the column, for the line between columns.
    double ownFirst = 0;
    double ownLast = 0;
    // A pass begins in the column: its first frame came kPassGapMs or more after the
    // frame before it.
    bool passStarts = false;
    // The line from the previous column's own frames to this one's crosses no pass boundary.
    bool ownJoinsPrevious = false;
    std::uint32_t firstPoint = 0;  // the points in the column: [firstPoint, endPoint)
    std::uint32_t endPoint = 0;
    bool EmptyColumn() const { return firstPoint == endPoint; }
};

// The view's time span: columns of msPerColumn each from startMs.
struct ColumnSpan {
    double startMs = 0;
    double msPerColumn = 1;
    int columns = 0;
    double EndMs() const { return startMs + msPerColumn * columns; }
    // The column of a time; may lie outside [0, columns).
    double ColumnOf(double ms) const { return (ms - startMs) / msPerColumn; }
};

// The points of span, column by column.
std::vector<HistoryColumn> ReduceToColumns(const HistoryPoints& points, const ColumnSpan& span);

}  // namespace selvano
