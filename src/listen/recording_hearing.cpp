#include "listen/recording_hearing.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "audio/recording_reader.h"

namespace selvano {

namespace {

// About a tenth of a second at common rates: small enough to cancel at once, large enough
// that asking and reporting cost nothing.
constexpr std::size_t kBlockSamples = 4096;

}  // namespace

ReceptionTime HeardLineTime(ReceptionTime recordingStart, const ReceivedLine& line) {
    return recordingStart + std::chrono::milliseconds(std::llround(line.end_seconds * 1000));
}

HearingResult HearRecording(RecordingReader& reader,
                            const std::function<void(std::vector<ReceivedLine>&&)>& take,
                            const HearingControl& control) {
    Receiver receiver(reader.SampleRate());
    std::vector<float> block(kBlockSamples);
    std::int64_t heard = 0;
    for (;;) {
        if (control.cancelled && control.cancelled()) {
            return {HearingEnd::Cancelled, {}};
        }
        const std::size_t count = reader.Read(block);
        if (count == 0) {
            break;
        }
        receiver.Push(std::span<const float>(block).first(count));
        heard += static_cast<std::int64_t>(count);
        if (std::vector<ReceivedLine> lines = receiver.TakeLines(); !lines.empty()) {
            take(std::move(lines));
        }
        if (control.progress && reader.Length() > 0) {
            control.progress(
                std::min(1.0, static_cast<double>(heard) / static_cast<double>(reader.Length())));
        }
    }
    // What was heard before a failure is still decoded: the caller shows it with the error.
    receiver.Finish();
    if (std::vector<ReceivedLine> lines = receiver.TakeLines(); !lines.empty()) {
        take(std::move(lines));
    }
    if (!reader.Error().empty()) {
        return {HearingEnd::Failed, reader.Error()};
    }
    return {HearingEnd::Complete, {}};
}

}  // namespace selvano
