#include "ui/history/history_columns.h"

#include <algorithm>
#include <cmath>

#include "archive/frame_passes.h"

namespace selvano {

namespace {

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
    for (std::size_t i = begin; i < end; ++i) {
        const auto c = std::min(
            static_cast<std::size_t>(span.ColumnOf(static_cast<double>(points.receivedMs[i]))),
            columns.size() - 1);
        HistoryColumn& column = columns[c];
        const bool first = column.EmptyColumn();
        if (first) {
            column.firstPoint = static_cast<std::uint32_t>(i);
        }
        column.endPoint = static_cast<std::uint32_t>(i + 1);
        const bool startsPass =
            i == 0 || points.receivedMs[i] - points.receivedMs[i - 1] >= kPassGapMs;
        if (startsPass) {
            column.passStarts = true;
            boundarySinceOwn = true;
        }
        const double value = points.values[i];
        const std::uint8_t mark = points.marks[i];
        if (mark & kPointSuspect) {
            column.suspect.Add(value);
        }
        if (mark & kPointOtherStation) {
            column.other.Add(value);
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

ValueRange ValuesBetween(const HistoryPoints& points, double fromMs, double toMs) {
    ValueRange range;
    const std::size_t end = FirstAtOrAfter(points, std::nextafter(toMs, toMs + 1));
    for (std::size_t i = FirstAtOrAfter(points, fromMs); i < end; ++i) {
        range.Add(points.values[i]);
    }
    return range;
}

}  // namespace selvano
