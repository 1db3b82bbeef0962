/*
 * Runs a recording through a receiver in fixed blocks, handing decoded lines out as soon as they
 * appear. Between blocks it checks for cancellation and reports progress. Once the reader stops
 * giving samples, the receiver is finished so that lines it holds back come out. The reader's
 * notice and the receiver's sample counts then form the result's notice, and a reader error turns
 * the end into Failed. The one rule that dates a recording's lines, and the wording of the sample
 * notice that live hearing also uses, live here too.
 */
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

HearingResult HearRecording(RecordingReader& reader,
                            const std::function<void(std::vector<ReceivedLine>&&)>& take,
                            const HearingControl& control) {
    // Checked before any receiver is built: nothing is handed to take, and the result has no
    // notice.
    if (const std::string problem = SampleRateProblem(reader.SampleRate()); !problem.empty()) {
        return {HearingEnd::Failed, reader.Path() + ": cannot hear this recording: " + problem, {}};
    }
    Receiver receiver(reader.SampleRate());
    std::vector<float> block(kBlockSamples);
    std::int64_t heard = 0;
    for (;;) {
        // Asked before each read; returning here skips Finish, so lines the receiver still holds
        // back are never handed out.
        if (control.cancelled && control.cancelled()) {
            return {HearingEnd::Cancelled, {}, {}};
        }
        // A count of 0 ends the loop both at the end of the recording and on a read failure; which
        // of the two it was is only asked after the final lines are out.
        const std::size_t count = reader.Read(block);
        if (count == 0) {
            break;
        }
        // Only the samples just read are pushed, so a short last block does not repeat stale
        // samples from the block before.
        receiver.Push(std::span<const float>(block).first(count));
        heard += static_cast<std::int64_t>(count);
        if (std::vector<ReceivedLine> lines = receiver.TakeLines(); !lines.empty()) {
            take(std::move(lines));
        }
        // Progress is reported only when the reader knows a positive length, and is capped at 1 in
        // case more samples arrive than the length said.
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
    std::string notice = reader.Notice();
    if (const std::string samples = SampleNotice(receiver); !samples.empty()) {
        // The receiver's part goes on its own line after any reader notice and names the file,
        // e.g. "path: 3 samples beyond …".
        notice += (notice.empty() ? "" : "\n") + reader.Path() + ": " + samples;
    }
    // Checked only after every line has been handed out, so a truncated file still yields what it
    // held.
    if (!reader.Error().empty()) {
        return {HearingEnd::Failed, reader.Error(), notice};
    }
    return {HearingEnd::Complete, {}, notice};
}

ReceptionTime ReceivedAt(ReceptionTime start, const ReceivedLine& line) {
    // Rounded to whole milliseconds: a line ending 2.3456 s into the recording is dated 2346 ms
    // after start.
    return start + std::chrono::milliseconds(std::llround(line.end_seconds * 1000));
}

std::string SampleNotice(const Receiver& receiver) {
    std::string notice;
    // Singular for one: 1 gives "1 sample", 2 gives "2 samples".
    const auto count = [](std::uint64_t samples) {
        return std::to_string(samples) + (samples == 1 ? " sample" : " samples");
    };
    if (receiver.NonFiniteSamples() > 0) {
        notice =
            count(receiver.NonFiniteSamples()) + " not a number or infinite (heard as silence)";
    }
    if (receiver.ClippedSamples() > 0) {
        // The semicolon is added only when the non-finite part came first, so a notice about
        // clipping alone starts with its count.
        notice += (notice.empty() ? "" : "; ") + count(receiver.ClippedSamples()) + " beyond " +
                  std::to_string(static_cast<int>(kLargestSample)) +
                  " times full scale (clipped there)";
    }
    return notice;
}

}  // namespace selvano
