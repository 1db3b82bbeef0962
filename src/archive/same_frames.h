// The one-frame-once check of a batch, in memory. The archived frames near the batch's
// frames are read once, span by span, and each frame of the batch is then looked up by its
// station and line; a frame stored from the batch is looked up by those after it. Looking
// each frame up in the table instead would read every archived frame within
// kSameFrameWithinMs of it, so that thousands of frames stamped in one second (a log
// without seconds) would read each other thousands of times over.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "archive/archived_frame.h"
#include "archive/frame_store.h"
#include "common/expected.h"

namespace selvano {

// A frame of a station at a time, as the check needs it.
struct FrameAt {
    std::int64_t stationId;
    std::int64_t receivedMs;
};

// Times of a station that hold every archived frame within kSameFrameWithinMs of some
// frame of a batch; spans of a station never overlap and are in time order.
struct StationSpan {
    std::int64_t stationId;
    std::int64_t fromMs;
    std::int64_t toMs;
};

std::vector<StationSpan> SpansAround(std::span<const FrameAt> frames);

// An archived frame that a frame of the batch may be another copy of.
struct KnownFrame {
    std::int64_t receivedMs;
    std::int64_t sourceId;  // the source that brought it first
};

class SameFrames {
  public:
    // expected: about how many frames will be added, so that the table is made once.
    explicit SameFrames(std::size_t expected = 0);

    // A frame the archive holds within the spans; its line is copied.
    void AddArchived(std::int64_t stationId, std::string_view line, KnownFrame frame);
    // A frame the batch has just stored; its line must outlive this.
    void Add(std::int64_t stationId, std::string_view line, KnownFrame frame);

    // The earliest known frame of the station with this line within kSameFrameWithinMs
    // either side of receivedMs, or nothing.
    const KnownFrame* Find(std::int64_t stationId, std::string_view line,
                           std::int64_t receivedMs) const;

  private:
    struct Key {
        std::int64_t stationId;
        std::string_view line;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };

    std::unordered_multimap<Key, KnownFrame, KeyHash> frames_;
    std::deque<std::string> archivedLines_;
};

// A batch's frame by the store's keys of its station and its source.
struct FrameIds {
    std::int64_t stationId;
    std::int64_t sourceId;
};

// The keys of every frame of a batch; stations and sources are few, so each is asked of
// the store once per batch.
Expected<std::vector<FrameIds>, std::string> IdsOfBatch(
    std::span<const ArchivedFrame> frames,
    const std::function<Expected<std::int64_t, std::string>(const ArchivedFrame&)>& stationId,
    const std::function<Expected<std::int64_t, std::string>(const FrameSource&)>& sourceId);

// Each frame of a batch at its station's key.
std::vector<FrameAt> FramesAt(std::span<const ArchivedFrame> frames, std::span<const FrameIds> ids);

// Where each frame of a batch goes, in the batch's order.
struct BatchPlan {
    std::vector<std::size_t> added;  // frames new to the archive
    // By station: its earliest frame added, from which its channel blocks are packed again.
    std::map<std::int64_t, std::int64_t> earliestAddedMs;
    // A frame that another source brought already: its source joins that frame's sources.
    struct Copy {
        std::size_t frame;
        std::int64_t archivedMs;  // the reception time of the frame it is a copy of
    };
    std::vector<Copy> moreSources;
    std::uint64_t alreadyHad = 0;

    StoreCount Count() const;
};

// known holds the archived frames within SpansAround the batch's frames.
BatchPlan PlanBatch(std::span<const ArchivedFrame> frames, std::span<const FrameIds> ids,
                    SameFrames& known);

}  // namespace selvano
