#include "decoder/decode_text.h"

#include <string>

#include "decoder/frame_line.h"
#include "decoder/frame_lines.h"

namespace selvano {

DecodeSummary DecodeText(std::string_view text, TelemetryState& state) {
    DecodeSummary summary;
    state.FrameCount = 0;
    std::string normalised;
    ForEachCrLfLine(text, [&](std::string_view line) {
        if (!NormaliseFrameLine(line, normalised)) {
            return;
        }
        ++summary.frameLinesFound;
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
