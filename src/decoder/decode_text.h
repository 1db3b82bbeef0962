#pragma once

#include <string_view>

#include "decoder/telemetry_state.h"

namespace selvano {

struct DecodeSummary {
    // Frame lines the text held, including those beyond the store's capacity.
    int frameLinesFound = 0;

    bool Truncated() const { return frameLinesFound > DecodedFrameStore::kCapacity; }
};

// Decodes a whole beacon text, lines separated by CR LF, into the store: FrameCount
// starts from 0 and every frame line fills the next record, up to the store's capacity.
// Lines that are not frame lines are skipped. Views are refreshed by the caller.
DecodeSummary DecodeText(std::string_view text, TelemetryState& state);

}  // namespace selvano
