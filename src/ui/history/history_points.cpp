#include "ui/history/history_points.h"

#include <algorithm>

#include "archive/channel_series.h"
#include "archive/frame_passes.h"
#include "decoder/frame_format.h"
#include "decoder/heard_uncertainty.h"

namespace selvano {

void HistoryPoints::Add(std::int64_t ms, double value, std::uint8_t mark, std::string_view line,
                        std::string_view station) {
    const bool startsPass = receivedMs.empty() || ms - receivedMs.back() >= kPassGapMs;
    if (receivedMs.size() % PointBlock::kBlockPoints == 0) {
        blocks.emplace_back();
    }
    PointBlock& block = blocks.back();
    block.passStarts = block.passStarts || startsPass;
    if (mark & kPointSuspect) {
        block.suspect.Add(value);
    }
    if (mark & kPointOtherStation) {
        block.other.Add(value);
        block.passAfterLastOwn = block.passAfterLastOwn || startsPass;
    } else {
        if (block.own.Empty()) {
            block.ownFirst = value;
            block.passBeforeFirstOwn = block.passStarts;
        }
        block.own.Add(value);
        block.ownLast = value;
        block.passAfterLastOwn = false;
    }
    receivedMs.push_back(ms);
    values.push_back(value);
    marks.push_back(mark);
    std::string padded(line.substr(0, kFrameLineLength));
    padded.resize(kFrameLineLength, ' ');
    lines += padded;
    // Frames of one station come in runs: the last one named is looked at first.
    std::size_t index = stations.size();
    if (!stationOf.empty() && stations[stationOf.back()] == station) {
        index = stationOf.back();
    } else {
        index = static_cast<std::size_t>(std::find(stations.begin(), stations.end(), station) -
                                         stations.begin());
        if (index == stations.size()) {
            stations.emplace_back(station);
        }
    }
    stationOf.push_back(static_cast<std::uint16_t>(std::min<std::size_t>(index, 0xFFFF)));
}

std::string_view HistoryPoints::LineOf(std::size_t point) const {
    return std::string_view(lines).substr(point * kFrameLineLength, kFrameLineLength);
}

Expected<HistoryPoints, std::string> ReadHistoryPoints(FrameStore& store, const FrameQuery& query,
                                                       int channel) {
    HistoryPoints points;
    const auto slot = static_cast<std::size_t>(channel);
    auto read = ReadDecodedFrames(
        store, query,
        [&](const StoredFrameView& frame, const FrameRecord& record, SlotMask written) {
            if (!written.test(slot)) {
                return;
            }
            std::uint8_t mark = 0;
            if (record.suspect.Test(channel) ||
                (frame.lowestConfidence && *frame.lowestConfidence < kUncertainConfidence)) {
                mark |= kPointSuspect;
            }
            if (!frame.ownStation) {
                mark |= kPointOtherStation;
            }
            points.Add(frame.receivedMs, record.Value[slot], mark, frame.line, frame.station);
        });
    if (!read) {
        return Unexpected<std::string>(read.error());
    }
    return points;
}

}  // namespace selvano
