#include "decoder/decode_text.h"

#include <algorithm>
#include <string>

#include "decoder/frame_line.h"
#include "decoder/frame_lines.h"

namespace selvano {

DecodeSummary DecodeText(std::string_view text, TelemetryState& state, FramesKept kept) {
    DecodeSummary summary;
    state.FrameCount = 0;
    std::string normalised;
    FrameRecord skipped;
    if (kept == FramesKept::Newest) {
        int frameLines = 0;
        ForEachCrLfLine(text, [&](std::string_view line) {
            frameLines += NormaliseFrameLine(line, normalised) ? 1 : 0;
        });
        summary.frameLinesSkipped = std::max(frameLines - DecodedFrameStore::kCapacity, 0);
    }
    ForEachCrLfLine(text, [&](std::string_view line) {
        if (!NormaliseFrameLine(line, normalised)) {
            return;
        }
        if (++summary.frameLinesFound <= summary.frameLinesSkipped) {
            // Not kept, but its thermistor resistance carries on to the frames that are.
            DecodeFrameLine(normalised, skipped, state.ThermistorOhms);
            return;
        }
        FrameRecord* record = state.Frames.Find(state.FrameCount + 1);
        if (record == nullptr) {
            return;  // the store is full; the count of lines found tells the operator
        }
        ++state.FrameCount;
        record->RawText = normalised;
        record->ChartLabel.clear();
        DecodeFrameLine(normalised, *record, state.ThermistorOhms);
    });
    return summary;
}

}  // namespace selvano
