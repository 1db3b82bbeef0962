#pragma once

#include <array>

#include "decoder/frame_record.h"

namespace selvano {

// The fixed store of decoded frames. Frame n is Frames(n), n from 1; the store is never
// cleared, so records beyond the current count keep the frames of earlier decodes.
class DecodedFrameStore {
  public:
    static constexpr int kCapacity = 300;

    // The record of frame n, or nullptr when n is outside 1..kCapacity.
    FrameRecord* Find(int n) { return Contains(n) ? &records_[Index(n)] : nullptr; }
    const FrameRecord* Find(int n) const { return Contains(n) ? &records_[Index(n)] : nullptr; }

    static constexpr bool Contains(int n) { return n >= 1 && n <= kCapacity; }

  private:
    static constexpr std::size_t Index(int n) { return static_cast<std::size_t>(n - 1); }
    std::array<FrameRecord, kCapacity> records_{};
};

// Everything the decoder keeps between decodes.
struct TelemetryState {
    DecodedFrameStore Frames;
    int FrameCount = 0;           // frames of the last decode that the store holds
    double ThermistorOhms = 0.0;  // resistance of the last frame that gave one; never reset
};

}  // namespace selvano
