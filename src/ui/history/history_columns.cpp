/*
 * Binary-searches the sorted times for the points in the span and folds each point into the column
 * its time falls in, adding it to that column's own, other and suspect ranges. A run of points
 * that fills a whole PointBlock inside one column is folded from the block's summary at once.
 * ownSeen and boundarySinceOwn carry across columns and decide each column's ownJoinsPrevious.
 */
#include "ui/history/history_columns.h"

#include <algorithm>

#include "archive/frame_passes.h"

namespace selvano {

namespace {

// The first point received at or after ms, or size() when all are earlier; receivedMs must be
// ascending.
std::size_t FirstAtOrAfter(const HistoryPoints& points, double ms) {
    return static_cast<std::size_t>(
        std::lower_bound(
            points.receivedMs.begin(), points.receivedMs.end(), ms,
            [](std::int64_t point, double at) { return static_cast<double>(point) < at; }) -
        points.receivedMs.begin());
}

}  // namespace

std::vector<HistoryColumn> ReduceToColumns(const HistoryPoints& points, const ColumnSpan& span) {
    std::vector<HistoryColumn> columns(static_cast<std::size_t>(std::max(span.columns, 0)));
    if (columns.empty() || span.msPerColumn <= 0) {
        return columns;
    }
    const std::size_t begin = FirstAtOrAfter(points, span.startMs);
    const std::size_t end = FirstAtOrAfter(points, span.EndMs());
    // The own frame drawn last, and whether a pass boundary came since.
    bool ownSeen = begin > 0 && (points.marks[begin - 1] & kPointOtherStation) == 0;
    bool boundarySinceOwn = false;
    // Times in [startMs, EndMs) give a ColumnOf in [0, columns), and truncation picks the column.
    // The min keeps a value that rounds up to columns inside the last column.
    const auto columnOf = [&](std::size_t i) {
        return std::min(
            static_cast<std::size_t>(span.ColumnOf(static_cast<double>(points.receivedMs[i]))),
            columns.size() - 1);
    };
    constexpr std::size_t kBlock = PointBlock::kBlockPoints;
    for (std::size_t i = begin; i < end;) {
        const std::size_t c = columnOf(i);
        HistoryColumn& column = columns[c];
        if (column.EmptyColumn()) {
            column.firstPoint = static_cast<std::uint32_t>(i);
        }
        // A whole block inside the column is taken at once: at a year's width a column
        // holds hundreds of frames.
        if (i % kBlock == 0 && i + kBlock <= end && columnOf(i + kBlock - 1) == c) {
            const PointBlock& block = points.blocks[i / kBlock];
            column.endPoint = static_cast<std::uint32_t>(i + kBlock);
            column.passStarts = column.passStarts || block.passStarts;
            column.suspect.Add(block.suspect);
            column.other.Add(block.other);
            if (block.own.Empty()) {
                boundarySinceOwn = boundarySinceOwn || block.passStarts;
            } else {
                if (column.own.Empty()) {
                    column.ownFirst = block.ownFirst;
                    // passBeforeFirstOwn covers boundaries inside the block that come ahead of its
                    // first own point.
                    column.ownJoinsPrevious =
                        ownSeen && !boundarySinceOwn && !block.passBeforeFirstOwn;
                }
                column.own.Add(block.own);
                column.ownLast = block.ownLast;
                ownSeen = true;
                boundarySinceOwn = block.passAfterLastOwn;
            }
            i += kBlock;
            continue;
        }
        column.endPoint = static_cast<std::uint32_t>(i + 1);
        // A gap of kPassGapMs or more from the previous point starts a pass, and so does the very
        // first point.
        const bool startsPass =
            i == 0 || points.receivedMs[i] - points.receivedMs[i - 1] >= kPassGapMs;
        if (startsPass) {
            column.passStarts = true;
            boundarySinceOwn = true;
        }
        const double value = points.values[i];
        const std::uint8_t mark = points.marks[i];
        ++i;
        if (mark & kPointSuspect) {
            column.suspect.Add(value);
        }
        if (mark & kPointOtherStation) {
            column.other.Add(value);
            // Other stations' points leave the own range and boundarySinceOwn untouched.
            continue;
        }
        if (column.own.Empty()) {
            column.ownFirst = value;
            column.ownJoinsPrevious = ownSeen && !boundarySinceOwn;
        }
        column.own.Add(value);
        column.ownLast = value;
        ownSeen = true;
        boundarySinceOwn = false;
    }
    return columns;
}

}  // namespace selvano
