// Where archived frames are kept. SqliteFrameStore is the one on the station's disk; a
// store on a server takes the same calls.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archived_frame.h"
#include "common/expected.h"

namespace selvano {

// What storing a batch of frames came to.
struct StoreCount {
    std::uint64_t added = 0;       // frames new to the archive
    std::uint64_t alreadyHad = 0;  // frames the archive held already (another source's copy)
    // Frames kept on this machine until the archive's server can be reached again; they
    // are counted as added or already had when they reach it.
    std::uint64_t waiting = 0;
    // Why the server did not take them, or frames kept earlier on this machine.
    std::string waitingBecause;
};

// Which frames to read; every bound is optional.
struct FrameQuery {
    std::optional<ReceptionTime> since;  // received at or after
    std::optional<ReceptionTime> until;  // received at or before
    std::optional<std::string> station;  // heard by this station only
};

// One frame as it is read back, valid during the visit only.
struct StoredFrameView {
    std::int64_t receivedMs;  // milliseconds since 1970 UTC
    std::string_view line;
    std::string_view station;
    bool ownStation;
    std::optional<float> lowestConfidence;
    std::uint32_t sources;  // how many sources received it
};

// A station that received frames of a series.
struct SeriesStation {
    std::string callSign;  // empty: this station, when no call sign is set
    bool own = true;       // this station's frames rather than another's
    bool operator==(const SeriesStation&) const = default;
};

// One channel over time: the frames whose field held a value, in time order.
struct ChannelSeries {
    std::vector<std::int64_t> receivedMs;
    std::vector<double> values;
    // Per point: the field is a likely copy error or the frame was heard uncertainly
    // (SuspectPoint, channel_series.h).
    std::vector<bool> suspect;
    // Per point: who received it, an index into stations. With the time it finds the frame
    // again (ReadFrameOf, channel_series.h).
    std::vector<std::uint16_t> stationOf;
    std::vector<SeriesStation> stations;
};

// The same frame line from the same station within this time of another is the same
// frame, received by more than one source (the live listening and the recording of one
// pass, a log read twice). A beacon's frames carry the on-board time, so two frames
// truly sent apart never share a line within it.
inline constexpr std::int64_t kSameFrameWithinMs = 5000;

class FrameStore {
  public:
    virtual ~FrameStore() = default;

    // Stores the frames, all or none: a frame the store already holds (kSameFrameWithinMs)
    // gains the source instead. On failure nothing of the batch is stored and the error
    // says why in words.
    virtual Expected<StoreCount, std::string> Store(std::span<const ArchivedFrame> frames) = 0;

    // Hands the frames of the query to visit in order of reception time.
    virtual Expected<void, std::string> Read(
        const FrameQuery& query, const std::function<void(const StoredFrameView&)>& visit) = 0;

    // The sources that received the frame of a station at that time, for showing one frame.
    virtual Expected<std::vector<FrameSource>, std::string> SourcesOf(std::string_view station,
                                                                      std::int64_t receivedMs,
                                                                      std::string_view line) = 0;

    // How many frames the store holds.
    virtual Expected<std::uint64_t, std::string> FrameCount() = 0;

    // Whether the last call failed because the store could not be reached (a server away),
    // so that the same call may work later; a store on this machine never is.
    virtual bool OutOfReach() const { return false; }

    // One channel over time from the channel's values kept packed beside the frames, for a
    // store that keeps them; nothing from one that decodes the lines on reading instead
    // (ReadChannel does that then).
    virtual std::optional<Expected<ChannelSeries, std::string>> ReadPackedChannel(
        const FrameQuery& /*query*/, int /*channel*/) {
        return std::nullopt;
    }
};

}  // namespace selvano
