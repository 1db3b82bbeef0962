#include "archive/channel_series.h"

#include <map>

namespace selvano {

Expected<void, std::string> ReadDecodedFrames(FrameStore& store, const FrameQuery& query,
                                              const DecodedFrameVisit& visit) {
    std::map<std::string, double, std::less<>> thermistorOhms;  // per station
    std::string lastStation;
    double* ohms = &thermistorOhms[lastStation];
    FrameRecord record;
    return store.Read(query, [&](const StoredFrameView& frame) {
        if (frame.station != lastStation) {
            lastStation = frame.station;
            ohms = &thermistorOhms[lastStation];
        }
        record.Value = {};
        const SlotMask written = DecodeFrameLine(frame.line, record, *ohms);
        visit(frame, record, written);
    });
}

Expected<ChannelSeries, std::string> ReadChannel(FrameStore& store, const FrameQuery& query,
                                                 int channel) {
    if (auto packed = store.ReadPackedChannel(query, channel)) {
        return std::move(*packed);
    }
    ChannelSeries series;
    const auto slot = static_cast<std::size_t>(channel);
    auto read = ReadDecodedFrames(
        store, query,
        [&](const StoredFrameView& frame, const FrameRecord& record, SlotMask written) {
            if (!written.test(slot)) {
                return;
            }
            series.receivedMs.push_back(frame.receivedMs);
            series.values.push_back(record.Value[slot]);
            series.suspect.push_back(record.suspect.Test(channel));
        });
    if (!read) {
        return Unexpected<std::string>(read.error());
    }
    return series;
}

}  // namespace selvano
