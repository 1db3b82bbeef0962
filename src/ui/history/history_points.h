// One channel of the archive over time, as the history view draws it: every frame whose
// field held a value, in time order, with what the view marks on it and what it shows of
// the frame on hover. No toolkit code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/frame_store.h"
#include "common/expected.h"

namespace selvano {

// What a point is marked as.
enum PointMark : std::uint8_t {
    kPointSuspect = 1,       // a likely copy error, or a frame heard uncertainly
    kPointOtherStation = 2,  // received by another station
};

struct HistoryPoints {
    std::vector<std::int64_t> receivedMs;
    std::vector<double> values;
    std::vector<std::uint8_t> marks;  // PointMark bits
    // The frame line of each point, kFrameLineLength characters each, one after another.
    std::string lines;
    std::vector<std::uint16_t> stationOf;  // index into stations
    std::vector<std::string> stations;

    std::size_t size() const { return receivedMs.size(); }
    void Add(std::int64_t ms, double value, std::uint8_t mark, std::string_view line,
             std::string_view station);
    std::string_view LineOf(std::size_t point) const;
    const std::string& StationOf(std::size_t point) const { return stations[stationOf[point]]; }
};

// The channel over the archive's frames that query picks.
Expected<HistoryPoints, std::string> ReadHistoryPoints(FrameStore& store, const FrameQuery& query,
                                                       int channel);

}  // namespace selvano
