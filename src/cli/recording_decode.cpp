/*
 * Handles recordings given to the command line. HoldsRecording tells a recording from a text log.
 * DecodeRecording and WriteHeardText both go through HearLines, which opens the recording by its
 * name or from a pipe's head and rest, hears it and hands each line to a visitor.
 * DecodeRecording's visitor feeds a LogDecoder, and WriteHeardText's appends plain lines to an
 * OutputBuffer.
 */
#include "cli/recording_decode.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>

#include "audio/audio_signature.h"
#include "audio/recording_reader.h"
#include "listen/recording_hearing.h"

namespace selvano::cli {

namespace {

// Text as logs hold it: no control character but tab, line ends and form feed, no byte a
// UTF-8 text never holds.
bool LooksLikeText(std::string_view head) {
    // Every byte must pass: printable ASCII but DEL, a byte from 0x80 up but 0xC0, 0xC1 and 0xF5
    // to 0xFF, or tab, line feed, carriage return or form feed. An empty head counts as text.
    return std::all_of(head.begin(), head.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte >= 0x20 && byte != 0x7F && byte != 0xC0 && byte != 0xC1 && byte < 0xF5) ||
               byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f';
    });
}

// Recordings whose first bytes read as text: a NIST SPHERE header, a Creative Voice file.
bool StartsWithTextualHeader(std::string_view head) {
    return head.starts_with("NIST_1A\n") || head.starts_with("Creative Voi");
}

}  // namespace

bool HoldsRecording(const OpenedInput& input, const std::string& name) {
    // A regular file is judged under its name; the head decides only for an input that cannot be
    // opened again.
    if (input.IsRegularFile()) {
        return selvano::IsRecording(name);
    }
    const std::string& head = input.Head();
    // A head starting with a NIST SPHERE or Creative Voice header passes LooksLikeText, so it is
    // checked on its own.
    return LooksLikeAudio(head) || !LooksLikeText(head) || StartsWithTextualHeader(head);
}

namespace {

// Hears the recording and visits each line with its number and the recording's start time
// from its metadata.
RecordingOutcome HearLines(OpenedInput& input, const std::string& name,
                           const std::function<void(const ReceivedLine&, std::uint64_t,
                                                    std::optional<RecordingTime>)>& visit) {
    // A pipe has been read past its head already, so the reader gets the head and the stream's
    // rest together.
    RecordingOpening opening = input.IsRegularFile()
                                   ? OpenRecording(name)
                                   : OpenPipedRecording(name, input.Head(), input.Rest());
    if (!opening) {
        return {opening.error(), {}};
    }
    const std::optional<RecordingTime> metadataStart = (*opening)->StartTime();
    // Numbers count from 1 across every batch the hearing hands over, not per batch.
    std::uint64_t lineNumber = 0;
    const HearingResult result = HearRecording(**opening, [&](std::vector<ReceivedLine>&& lines) {
        for (const ReceivedLine& line : lines) {
            visit(line, ++lineNumber, metadataStart);
        }
    });
    return {result.error, result.notice};
}

}  // namespace

RecordingOutcome DecodeRecording(OpenedInput& input, const std::string& name, LogDecoder& decoder,
                                 std::optional<ReceptionTime> start) {
    return HearLines(input, name,
                     [&](const ReceivedLine& line, std::uint64_t lineNumber,
                         std::optional<RecordingTime> metadataStart) {
                         LineOrigin origin;
                         origin.recordingSeconds = line.start_seconds;
                         origin.confidence = line.confidence;
                         // With no start given, the metadata's start is taken at the first line
                         // and kept for all later ones. With neither, frames get no reception
                         // time.
                         if (!start && metadataStart) {
                             start = ReceptionTime(*metadataStart);
                         }
                         if (start) {
                             origin.receivedUtc = ReceivedAt(*start, line);
                         }
                         decoder.DecodeLine(line.text, name, lineNumber, origin);
                     });
}

RecordingOutcome WriteHeardText(OpenedInput& input, const std::string& name, OutputBuffer& out) {
    return HearLines(input, name,
                     [&](const ReceivedLine& line, std::uint64_t, std::optional<RecordingTime>) {
                         out.Text() += line.text;
                         out.Text() += '\n';
                         out.MaybeFlush();
                     });
}

}  // namespace selvano::cli
