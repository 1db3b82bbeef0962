// A store for tests that keeps no packed channels: every channel read decodes the lines
// of the store it wraps, as a store on a server does.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "archive/frame_store.h"

namespace selvano::testing_support {

class LineDecodingStore : public FrameStore {
  public:
    explicit LineDecodingStore(FrameStore& store) : store_(store) {}
    Expected<StoreCount, std::string> Store(std::span<const ArchivedFrame> frames) override {
        return store_.Store(frames);
    }
    Expected<void, std::string> Read(
        const FrameQuery& query,
        const std::function<void(const StoredFrameView&)>& visit) override {
        return store_.Read(query, visit);
    }
    Expected<std::vector<FrameSource>, std::string> SourcesOf(std::string_view station,
                                                              std::int64_t receivedMs,
                                                              std::string_view line) override {
        return store_.SourcesOf(station, receivedMs, line);
    }
    Expected<std::uint64_t, std::string> FrameCount() override { return store_.FrameCount(); }

  private:
    FrameStore& store_;
};

}  // namespace selvano::testing_support
