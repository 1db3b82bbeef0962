// Passes: frames closer in time than kPassGap belong to one pass of the satellite over the
// station. A pass is a property of the frames around a frame, not of the frame: it is
// found when reading, so an import that fills the gap between two passes joins them.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <limits>
#include <vector>

#include "decoder/frame_format.h"
#include "decoder/frame_line.h"
#include "decoder/frame_record.h"

namespace selvano {

inline constexpr std::int64_t kPassGapMs =
    std::chrono::milliseconds(std::chrono::minutes(20)).count();

// The values of one channel over a pass.
struct ChannelSummary {
    std::uint64_t values = 0;  // frames whose field held a value
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -std::numeric_limits<double>::infinity();
    double sum = 0.0;
    double Mean() const { return values == 0 ? 0.0 : sum / static_cast<double>(values); }
};

struct PassSummary {
    std::int64_t startMs = 0;
    std::int64_t endMs = 0;
    std::uint64_t frames = 0;
    std::array<ChannelSummary, kChannelCount> channels{};
};

// Takes frames in time order and sums them up pass by pass.
class PassSummaries {
  public:
    // Adds a frame; returns its pass's number, from 1.
    std::uint64_t Add(std::int64_t receivedMs, const FrameRecord& record, SlotMask written);
    const std::vector<PassSummary>& Passes() const { return passes_; }

  private:
    std::vector<PassSummary> passes_;
};

}  // namespace selvano
