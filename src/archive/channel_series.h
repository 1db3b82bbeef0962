// Archived frames read back with their channel values, decoded from their lines as the
// decoder decodes a log: the thermistor resistance that a reading of FF reuses is carried
// from frame to frame of each station in time order.
#pragma once

#include <cstdint>
#include <functional>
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

// One channel over time (ChannelSeries, frame_store.h), from the store's packed channel
// values when it keeps them.
Expected<ChannelSeries, std::string> ReadChannel(FrameStore& store, const FrameQuery& query,
                                                 int channel);

}  // namespace selvano
