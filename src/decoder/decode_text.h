#pragma once

#include <string_view>

#include "decoder/telemetry_state.h"

namespace selvano {

// Which frames the store keeps of a text with more frame lines than it holds.
enum class FramesKept {
    First,   // a text read whole: its frames from the start
    Newest,  // a text that grows as frames are received: its latest frames
};

struct DecodeSummary {
    // Frame lines the text held, including those beyond the store's capacity.
    int frameLinesFound = 0;
    // Frame lines before the first one the store holds: those left out at the start.
    int frameLinesSkipped = 0;

    bool Truncated() const { return frameLinesFound > DecodedFrameStore::kCapacity; }
};

// Decodes a whole beacon text, lines separated by CR LF, into the store: FrameCount
// starts from 0 and every frame line fills the next record, up to the store's capacity:
// the first frame lines of the text, or its newest ones. Lines that are not frame lines are
// skipped. Views are refreshed by the caller.
DecodeSummary DecodeText(std::string_view text, TelemetryState& state,
                         FramesKept kept = FramesKept::First);

}  // namespace selvano
