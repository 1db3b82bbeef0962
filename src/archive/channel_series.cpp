/*
 * Reads archived frames back decoded. ReadDecodedFrames walks a store query and decodes each line
 * with a resistance kept per station. ReadChannel prefers the store's packed columns and otherwise
 * gathers one slot's points with their stations from those decoded frames. ReadFrameOf uses the
 * same decoding to find the line behind one point of such a series, along with the sources that
 * received it.
 */
#include "archive/channel_series.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <map>

#include "decoder/heard_uncertainty.h"

namespace selvano {

Expected<void, std::string> ReadDecodedFrames(FrameStore& store, const FrameQuery& query,
                                              const DecodedFrameVisit& visit) {
    std::map<std::string, double, std::less<>> thermistorOhms;  // per station
    std::string lastStation;
    // std::map never moves its entries, so this pointer stays valid as stations are added; it is
    // looked up again only when the station changes between frames.
    double* ohms = &thermistorOhms[lastStation];
    FrameRecord record;
    return store.Read(query, [&](const StoredFrameView& frame) {
        if (frame.station != lastStation) {
            lastStation = frame.station;
            ohms = &thermistorOhms[lastStation];
        }
        // The record is reused across frames, so its values are cleared before each decoding.
        record.Value = {};
        const SlotMask written = DecodeFrameLine(frame.line, record, *ohms);
        visit(frame, record, written);
    });
}

bool SuspectPoint(bool copyError, std::optional<float> lowestConfidence) {
    // A frame with no confidence, because it was not heard from audio, is suspect only through a
    // copy error.
    return copyError || (lowestConfidence && *lowestConfidence < kUncertainConfidence);
}

// 875 thousandths read back as 0.875.
float ConfidenceOfMilli(std::int64_t milli) {
    return static_cast<float>(milli) / 1000.0F;
}

Expected<ChannelSeries, std::string> ReadChannel(FrameStore& store, const FrameQuery& query,
                                                 int channel) {
    // When the store answers from packed columns, that answer is used as is; only otherwise are
    // the lines decoded one by one.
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
            const SeriesStation station{std::string(frame.station), frame.ownStation};
            // Frames of one station come in runs: the last one named is looked at first.
            std::size_t index = series.stationOf.empty() ? 0 : series.stationOf.back();
            if (index >= series.stations.size() || series.stations[index] != station) {
                index = static_cast<std::size_t>(
                    std::find(series.stations.begin(), series.stations.end(), station) -
                    series.stations.begin());
                if (index == series.stations.size()) {
                    series.stations.push_back(station);
                }
            }
            series.receivedMs.push_back(frame.receivedMs);
            series.values.push_back(record.Value[slot]);
            series.suspect.push_back(
                SuspectPoint(record.suspect.Test(channel), frame.lowestConfidence));
            // Station indices are capped at 0xFFFF to fit the uint16 entries.
            series.stationOf.push_back(
                static_cast<std::uint16_t>(std::min<std::size_t>(index, 0xFFFF)));
        });
    if (!read) {
        return Unexpected<std::string>(read.error());
    }
    return series;
}

Expected<std::optional<SeriesFrame>, std::string> ReadFrameOf(FrameStore& store,
                                                              const SeriesStation& station,
                                                              std::int64_t receivedMs, int channel,
                                                              double value) {
    FrameQuery query;
    // since and until are the same instant, so the query reads a single millisecond of that call
    // sign.
    query.since = ReceptionTime(std::chrono::milliseconds(receivedMs));
    query.until = query.since;
    query.station = station.callSign;
    const auto slot = static_cast<std::size_t>(channel);
    std::optional<std::string> first;
    std::optional<std::string> matching;
    auto read = ReadDecodedFrames(
        store, query,
        [&](const StoredFrameView& frame, const FrameRecord& record, SlotMask written) {
            // The query names only the call sign, so frames whose own-station flag differs are
            // skipped here.
            if (frame.ownStation != station.own) {
                return;
            }
            if (!first) {
                first = std::string(frame.line);
            }
            // Compared bit for bit: the series holds what the same decoding gave.
            if (!matching && slot < written.size() && written.test(slot) &&
                std::bit_cast<std::uint64_t>(record.Value[slot]) ==
                    std::bit_cast<std::uint64_t>(value)) {
                matching = std::string(frame.line);
            }
        });
    if (!read) {
        return Unexpected<std::string>(read.error());
    }
    // No frame left at that millisecond gives an empty result, not an error.
    if (!first) {
        return std::optional<SeriesFrame>();
    }
    SeriesFrame frame{matching ? *matching : *first, {}};
    // Sources are looked up for the chosen line only.
    auto sources = store.SourcesOf(station.callSign, receivedMs, frame.line);
    if (!sources) {
        return Unexpected<std::string>(sources.error());
    }
    frame.sources = std::move(*sources);
    return std::optional<SeriesFrame>(std::move(frame));
}

}  // namespace selvano
