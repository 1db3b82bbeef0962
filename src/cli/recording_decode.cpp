#include "cli/recording_decode.h"

#include <functional>

#include "audio/recording_reader.h"
#include "listen/recording_hearing.h"

namespace selvano::cli {

namespace {

// Hears the recording at path and visits each line with its number and the recording's
// start time from its metadata; returns the error, or an empty text.
std::string HearLines(const std::string& path,
                      const std::function<void(const ReceivedLine&, std::uint64_t,
                                               std::optional<RecordingTime>)>& visit) {
    RecordingOpening opening = OpenRecording(path);
    if (!opening.reader) {
        return opening.error;
    }
    const std::optional<RecordingTime> metadataStart = opening.reader->StartTime();
    std::uint64_t lineNumber = 0;
    const HearingResult result =
        HearRecording(*opening.reader, [&](std::vector<ReceivedLine>&& lines) {
            for (const ReceivedLine& line : lines) {
                visit(line, ++lineNumber, metadataStart);
            }
        });
    return result.error;
}

}  // namespace

std::string DecodeRecording(const std::string& path, LogDecoder& decoder,
                            std::optional<ReceptionTime> start) {
    return HearLines(path, [&](const ReceivedLine& line, std::uint64_t lineNumber,
                               std::optional<RecordingTime> metadataStart) {
        LineOrigin origin;
        origin.recordingSeconds = line.start_seconds;
        origin.confidence = line.confidence;
        if (!start && metadataStart) {
            start = ReceptionTime(*metadataStart);
        }
        if (start) {
            origin.receivedUtc = HeardLineTime(*start, line);
        }
        decoder.DecodeLine(line.text, path, lineNumber, origin);
    });
}

std::string WriteHeardText(const std::string& path, OutputBuffer& out) {
    return HearLines(path,
                     [&](const ReceivedLine& line, std::uint64_t, std::optional<RecordingTime>) {
                         out.Text() += line.text;
                         out.Text() += '\n';
                         out.MaybeFlush();
                     });
}

}  // namespace selvano::cli
