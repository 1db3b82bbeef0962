/*
 * Appends each point to the parallel time, value and mark arrays and folds it into the summary of
 * its 64-point PointBlock, which ReduceToColumns uses to take whole blocks at once. Points must be
 * added in time order, because the pass test compares each one with the point before.
 * PointsOfSeries builds the arrays from a channel series, and ReadHistoryPoints first reads that
 * series from the archive.
 */
#include "ui/history/history_points.h"

#include <algorithm>

#include "archive/channel_series.h"
#include "archive/frame_passes.h"

namespace selvano {

namespace {

// Adds a point's time, value and mark to the blocks, after the points before it.
void AddToBlocks(HistoryPoints& points, std::int64_t ms, double value, std::uint8_t mark) {
    // Compared with the previous point in whichever block it lies; the very first point starts a
    // pass.
    const bool startsPass =
        points.receivedMs.empty() || ms - points.receivedMs.back() >= kPassGapMs;
    // A new block opens whenever the points so far fill whole blocks, so point i lands in blocks[i
    // / 64].
    if (points.receivedMs.size() % PointBlock::kBlockPoints == 0) {
        points.blocks.emplace_back();
    }
    PointBlock& block = points.blocks.back();
    block.passStarts = block.passStarts || startsPass;
    if (mark & kPointSuspect) {
        block.suspect.Add(value);
    }
    if (mark & kPointOtherStation) {
        block.other.Add(value);
        // Records a pass that starts after the block's last own point; the next own point in the
        // block clears it.
        block.passAfterLastOwn = block.passAfterLastOwn || startsPass;
    } else {
        if (block.own.Empty()) {
            block.ownFirst = value;
            // At this point passStarts covers every point up to and including this first own one.
            block.passBeforeFirstOwn = block.passStarts;
        }
        block.own.Add(value);
        block.ownLast = value;
        block.passAfterLastOwn = false;
    }
    points.receivedMs.push_back(ms);
    points.values.push_back(value);
    points.marks.push_back(mark);
}

}  // namespace

void HistoryPoints::Add(std::int64_t ms, double value, std::uint8_t mark,
                        const SeriesStation& station) {
    AddToBlocks(*this, ms, value, mark);
    // A station not yet in stations is appended and gets the next index.
    auto index = static_cast<std::size_t>(std::find(stations.begin(), stations.end(), station) -
                                          stations.begin());
    if (index == stations.size()) {
        stations.push_back(station);
    }
    stationOf.push_back(static_cast<std::uint16_t>(std::min<std::size_t>(index, 0xFFFF)));
}

HistoryPoints PointsOfSeries(ChannelSeries series) {
    HistoryPoints points;
    const std::size_t count = series.receivedMs.size();
    points.receivedMs.reserve(count);
    points.values.reserve(count);
    points.marks.reserve(count);
    points.blocks.reserve(count / PointBlock::kBlockPoints + 1);
    for (std::size_t i = 0; i < count; ++i) {
        const SeriesStation& station = series.stations[series.stationOf[i]];
        std::uint8_t mark = series.suspect[i] ? kPointSuspect : 0;
        if (!station.own) {
            mark |= kPointOtherStation;
        }
        AddToBlocks(points, series.receivedMs[i], series.values[i], mark);
    }
    points.stationOf = std::move(series.stationOf);
    points.stations = std::move(series.stations);
    return points;
}

Expected<HistoryPoints, std::string> ReadHistoryPoints(FrameStore& store, const FrameQuery& query,
                                                       int channel) {
    auto series = ReadChannel(store, query, channel);
    if (!series) {
        return Unexpected<std::string>(series.error());
    }
    return PointsOfSeries(std::move(*series));
}

}  // namespace selvano
