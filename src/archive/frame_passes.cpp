/*
 * Groups frames given in time order into passes, and keeps for each pass its time span, its frame
 * count and, per written channel, the count, lowest, highest and sum.
 */
#include "archive/frame_passes.h"

#include <algorithm>

namespace selvano {

std::uint64_t PassSummaries::Add(std::int64_t receivedMs, const FrameRecord& record,
                                 SlotMask written) {
    // The gap counts from the pass's latest frame. With 20 minutes (1,200,000 ms), a frame
    // 1,199,999 ms after it joins the pass, and one 1,200,000 ms after it starts a new pass.
    if (passes_.empty() || receivedMs - passes_.back().endMs >= kPassGapMs) {
        passes_.push_back(PassSummary{receivedMs, receivedMs});
    }
    PassSummary& pass = passes_.back();
    pass.endMs = receivedMs;
    ++pass.frames;
    for (std::size_t slot = 0; slot < pass.channels.size(); ++slot) {
        if (!written.test(slot)) {
            continue;
        }
        ChannelSummary& channel = pass.channels[slot];
        const double value = record.Value[slot];
        ++channel.values;
        channel.lowest = std::min(channel.lowest, value);
        channel.highest = std::max(channel.highest, value);
        channel.sum += value;
    }
    return passes_.size();
}

}  // namespace selvano
