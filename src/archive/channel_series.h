// Archived frames read back with their channel values, decoded from their lines as the
// decoder decodes a log: the thermistor resistance that a reading of FF reuses is carried
// from frame to frame of each station in time order.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archive/frame_store.h"
#include "decoder/frame_line.h"
#include "decoder/frame_record.h"

namespace selvano {

using DecodedFrameVisit =
    std::function<void(const StoredFrameView& frame, const FrameRecord& record, SlotMask written)>;

// Hands every frame of the query to visit, in time order, with its decoded channels.
Expected<void, std::string> ReadDecodedFrames(FrameStore& store, const FrameQuery& query,
                                              const DecodedFrameVisit& visit);

// Whether a point of a channel is marked suspect, wherever it is read from: its field is a
// likely copy error, or the frame's least sure character was heard uncertainly
// (kUncertainConfidence, the receiver's own mark).
bool SuspectPoint(bool copyError, std::optional<float> lowestConfidence);

// The lowest confidence as the archive keeps it, in thousandths, read back.
float ConfidenceOfMilli(std::int64_t milli);

// One channel over time (ChannelSeries, frame_store.h), from the store's packed channel
// values when it keeps them.
Expected<ChannelSeries, std::string> ReadChannel(FrameStore& store, const FrameQuery& query,
                                                 int channel);

// The frame behind one point of a series: its line and every source that received it.
struct SeriesFrame {
    std::string line;
    std::vector<FrameSource> sources;
};

// The frame that station received at receivedMs whose channel held value; when several
// frames share that millisecond and none decodes to value alone, the first. Nothing when
// the archive holds none (it was changed since the series was read).
Expected<std::optional<SeriesFrame>, std::string> ReadFrameOf(FrameStore& store,
                                                              const SeriesStation& station,
                                                              std::int64_t receivedMs, int channel,
                                                              double value);

}  // namespace selvano
