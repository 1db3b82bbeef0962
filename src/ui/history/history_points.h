// One channel of the archive over time, as the history view draws it: every frame whose
// field held a value, in time order, with what the view marks on it and what it shows of
// the frame on hover. No toolkit code.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "archive/frame_store.h"
#include "common/expected.h"

namespace selvano {

// What a point is marked as.
enum PointMark : std::uint8_t {
    kPointSuspect = 1,       // a likely copy error, or a frame heard uncertainly
    kPointOtherStation = 2,  // received by another station
};

struct ValueRange {
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -std::numeric_limits<double>::infinity();
    bool Empty() const { return lowest > highest; }
    void Add(double value) {
        lowest = value < lowest ? value : lowest;
        highest = value > highest ? value : highest;
    }
    void Add(const ValueRange& other) {
        lowest = other.lowest < lowest ? other.lowest : lowest;
        highest = other.highest > highest ? other.highest : highest;
    }
};

// What the view needs of kBlockPoints points in a row, so that a pixel column holding
// many of them takes them at once.
struct PointBlock {
    static constexpr std::size_t kBlockPoints = 64;
    ValueRange own;
    ValueRange other;
    ValueRange suspect;
    double ownFirst = 0;  // this station's first and last value in the block
    double ownLast = 0;
    bool passStarts = false;  // one of the block's points begins a pass
    // A pass begins at or before the block's first own point, or after its last.
    bool passBeforeFirstOwn = false;
    bool passAfterLastOwn = false;
};

struct HistoryPoints {
    std::vector<std::int64_t> receivedMs;
    std::vector<double> values;
    std::vector<std::uint8_t> marks;  // PointMark bits
    // Who received each point, an index into stations; with its time it finds the frame
    // again (ReadFrameOf), which the view asks for on hover.
    std::vector<std::uint16_t> stationOf;
    std::vector<SeriesStation> stations;
    // Point i is in blocks[i / kBlockPoints].
    std::vector<PointBlock> blocks;

    std::size_t size() const { return receivedMs.size(); }
    // Adds a point after the others; the station is looked up among those already added.
    void Add(std::int64_t ms, double value, std::uint8_t mark, const SeriesStation& station);
    const SeriesStation& StationOf(std::size_t point) const { return stations[stationOf[point]]; }
};

// The points of a channel series as the view draws them.
HistoryPoints PointsOfSeries(ChannelSeries series);

// The channel over the archive's frames that query picks.
Expected<HistoryPoints, std::string> ReadHistoryPoints(FrameStore& store, const FrameQuery& query,
                                                       int channel);

}  // namespace selvano
