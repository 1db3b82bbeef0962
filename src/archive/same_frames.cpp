/*
 * Finds, in memory, which frames of a batch the archive already holds. SpansAround merges each
 * frame's window of kSameFrameWithinMs either side into per-station spans, which the caller reads
 * archived frames with and feeds to SameFrames through AddArchived. IdsOfBatch and FramesAt turn
 * the batch into station and source keys. PlanBatch then walks the batch in order, looks each
 * frame up by station and line, and adds each new frame to the same SameFrames, so that a later
 * copy within the batch finds it.
 */
#include "archive/same_frames.h"

#include <algorithm>
#include <limits>

namespace selvano {

std::vector<StationSpan> SpansAround(std::span<const FrameAt> frames) {
    std::vector<FrameAt> sorted(frames.begin(), frames.end());
    // Sorting by station, then time, puts each station's windows together with non-decreasing
    // starts. Comparing with the last span alone is then enough to merge; unsorted input would
    // leave spans that overlap.
    std::sort(sorted.begin(), sorted.end(), [](const FrameAt& a, const FrameAt& b) {
        return a.stationId != b.stationId ? a.stationId < b.stationId : a.receivedMs < b.receivedMs;
    });
    std::vector<StationSpan> spans;
    for (const FrameAt& frame : sorted) {
        // Saturated: a time at either end of the range does not wrap around.
        constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
        constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();
        // For receivedMs = INT64_MIN + 1, subtracting would leave the signed range, which is
        // undefined; the span starts at INT64_MIN instead.
        const std::int64_t from = frame.receivedMs < kLowest + kSameFrameWithinMs
                                      ? kLowest
                                      : frame.receivedMs - kSameFrameWithinMs;
        const std::int64_t to = frame.receivedMs > kHighest - kSameFrameWithinMs
                                    ? kHighest
                                    : frame.receivedMs + kSameFrameWithinMs;
        // A window starting inside the last span of the same station extends it. With W =
        // kSameFrameWithinMs, frames at 0 and 1.5W give [-W, W] and then [0.5W, 2.5W]; 0.5W <= W,
        // so they become one span [-W, 2.5W].
        if (!spans.empty() && spans.back().stationId == frame.stationId &&
            from <= spans.back().toMs) {
            spans.back().toMs = std::max(spans.back().toMs, to);
        } else {
            spans.push_back(StationSpan{frame.stationId, from, to});
        }
    }
    return spans;
}

SameFrames::SameFrames(std::size_t expected) {
    frames_.reserve(expected);
}

std::size_t SameFrames::KeyHash::operator()(const Key& key) const {
    // The line's hash is XORed with the station id times a large odd constant, so the same line at
    // different stations falls in different buckets.
    return std::hash<std::string_view>{}(key.line) ^
           (static_cast<std::size_t>(key.stationId) * 0x9e3779b97f4a7c15u);
}

void SameFrames::AddArchived(std::int64_t stationId, std::string_view line, KnownFrame frame) {
    // A deque does not move its strings when it grows, so the view of each copied line stays valid
    // while this object lives.
    Add(stationId, archivedLines_.emplace_back(line), frame);
}

void SameFrames::Add(std::int64_t stationId, std::string_view line, KnownFrame frame) {
    frames_.emplace(Key{stationId, line}, frame);
}

const KnownFrame* SameFrames::Find(std::int64_t stationId, std::string_view line,
                                   std::int64_t receivedMs) const {
    const KnownFrame* earliest = nullptr;
    const auto [first, last] = frames_.equal_range(Key{stationId, line});
    for (auto known = first; known != last; ++known) {
        const KnownFrame& frame = known->second;
        // In unsigned arithmetic, which cannot overflow: the times may be far apart.
        const auto later = static_cast<std::uint64_t>(std::max(frame.receivedMs, receivedMs));
        const auto earlier = static_cast<std::uint64_t>(std::min(frame.receivedMs, receivedMs));
        if (later - earlier <= static_cast<std::uint64_t>(kSameFrameWithinMs) &&
            (earliest == nullptr || frame.receivedMs < earliest->receivedMs)) {
            earliest = &frame;
        }
    }
    return earliest;
}

Expected<std::vector<FrameIds>, std::string> IdsOfBatch(
    std::span<const ArchivedFrame> frames,
    const std::function<Expected<std::int64_t, std::string>(const ArchivedFrame&)>& stationId,
    const std::function<Expected<std::int64_t, std::string>(const FrameSource&)>& sourceId) {
    // Keyed by views into the batch's own strings, which stay valid while frames is in use. A
    // station is keyed by name and ownStation together, so the same name with the other flag is
    // asked for separately.
    std::map<std::pair<std::string_view, bool>, std::int64_t> stations;
    std::map<std::pair<FrameSourceKind, std::string_view>, std::int64_t> sources;
    std::vector<FrameIds> ids;
    ids.reserve(frames.size());
    for (const ArchivedFrame& frame : frames) {
        auto station = stations.find({frame.station, frame.ownStation});
        if (station == stations.end()) {
            const auto id = stationId(frame);
            if (!id) {
                return Unexpected<std::string>(id.error());
            }
            station =
                stations.emplace(std::pair{std::string_view(frame.station), frame.ownStation}, *id)
                    .first;
        }
        auto source = sources.find({frame.source.kind, frame.source.name});
        if (source == sources.end()) {
            const auto id = sourceId(frame.source);
            if (!id) {
                return Unexpected<std::string>(id.error());
            }
            source =
                sources
                    .emplace(std::pair{frame.source.kind, std::string_view(frame.source.name)}, *id)
                    .first;
        }
        ids.push_back(FrameIds{station->second, source->second});
    }
    return ids;
}

std::vector<FrameAt> FramesAt(std::span<const ArchivedFrame> frames,
                              std::span<const FrameIds> ids) {
    std::vector<FrameAt> at;
    at.reserve(frames.size());
    // ids is indexed alongside frames, so it must hold one entry per frame, as IdsOfBatch returns.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        at.push_back(FrameAt{ids[i].stationId, frames[i].receivedUtc.time_since_epoch().count()});
    }
    return at;
}

StoreCount BatchPlan::Count() const {
    StoreCount count;
    count.added = added.size();
    count.alreadyHad = alreadyHad;
    return count;
}

BatchPlan PlanBatch(std::span<const ArchivedFrame> frames, std::span<const FrameIds> ids,
                    SameFrames& known) {
    BatchPlan plan;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const std::int64_t ms = frames[i].receivedUtc.time_since_epoch().count();
        const KnownFrame* same = known.Find(ids[i].stationId, frames[i].line, ms);
        if (same == nullptr) {
            plan.added.push_back(i);
            // Adding the new frame makes a later frame of this batch with the same station and
            // line, within kSameFrameWithinMs, count as alreadyHad. known keeps a view of
            // frames[i].line, so the batch must outlive known.
            known.Add(ids[i].stationId, frames[i].line, KnownFrame{ms, ids[i].sourceId});
            // emplace leaves an existing entry alone and returns false, so the minimum is taken
            // here: frames at 500 and then 200 ms leave the station's entry at 200.
            const auto [earliest, first] = plan.earliestAddedMs.emplace(ids[i].stationId, ms);
            if (!first) {
                earliest->second = std::min(earliest->second, ms);
            }
            continue;
        }
        ++plan.alreadyHad;
        if (same->sourceId != ids[i].sourceId) {
            plan.moreSources.push_back(BatchPlan::Copy{i, same->receivedMs});
        }
    }
    return plan;
}

}  // namespace selvano
