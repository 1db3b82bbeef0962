/*
 * Turns one log line into a numbered frame row. A line that does not normalise to a frame line is
 * skipped and uses up no frame number. Each decoded frame takes the next run-wide number and is
 * written into the shared buffer, which flushes once a block has gathered.
 */
#include "records/log_decoder.h"

#include <algorithm>

#include "decoder/frame_line.h"
#include "decoder/frame_lines.h"
#include "decoder/heard_uncertainty.h"

namespace selvano {

void LogDecoder::DecodeLine(std::string_view line, std::string_view name, std::uint64_t lineNumber,
                            const LineOrigin& origin) {
    if (!NormaliseFrameLine(line, normalised_)) {
        return;
    }
    FrameRecord record;  // every frame starts empty: nothing is carried but the resistance
    // The carried resistance is passed in so that the frame line can reuse it or replace it.
    const SlotMask written = DecodeFrameLine(normalised_, record, state_.thermistorOhms);
    std::optional<float> lowestConfidence;
    // Only when the line's origin gives confidences are fields marked as heard uncertainly, and
    // the lowest confidence is kept for the row; otherwise lowestConfidence stays empty.
    if (const auto confidence = FrameLineConfidence(line, origin.confidence)) {
        MarkHeardUncertainly(record, *confidence);
        lowestConfidence = *std::min_element(confidence->begin(), confidence->end());
    }
    const DecodedFrame frame{name,
                             lineNumber,
                             ++state_.frames,
                             normalised_,
                             record,
                             written,
                             origin.recordingSeconds,
                             origin.receivedUtc,
                             lowestConfidence,
                             origin.sky};
    writer_.Write(frame, out_.Text());
    out_.MaybeFlush();
}

}  // namespace selvano
