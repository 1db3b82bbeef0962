// Feeds arbitrary bytes to the recording reader and the receiver. As a file, whatever
// libsndfile makes of them (any format, any sample rate and channel count, cut anywhere,
// samples that are not numbers) is heard to its end, or refused or failed with a message
// naming the file; as raw samples at a rate taken from their first bytes, the receiver
// hears them or, at a rate it cannot hear, refuses them. Every line heard is well formed.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/recording_reader.h"
#include "listen/recording_hearing.h"
#include "receiver/receiver.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void RequireWellFormed(const std::vector<selvano::ReceivedLine>& lines) {
    for (const selvano::ReceivedLine& line : lines) {
        Require(!line.text.empty() && line.confidence.size() == line.text.size());
        Require(std::isfinite(line.start_seconds) && std::isfinite(line.end_seconds));
        Require(line.start_seconds <= line.end_seconds);
        for (const float confidence : line.confidence) {
            Require(confidence >= 0 && confidence <= 1);
        }
    }
}

// One file for the whole run, rewritten for each input.
const std::string& ScratchFile() {
    static const std::string path = [] {
        const char* folder = std::getenv("TMPDIR");
        std::string made = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
                           "/recording-hearing-fuzz-XXXXXX";
        const int descriptor = mkstemp(made.data());
        Require(descriptor >= 0);
        close(descriptor);
        return made;
    }();
    return path;
}

void HearAsFile(const std::uint8_t* data, std::size_t size) {
    const std::string& path = ScratchFile();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    Require(file != nullptr);
    Require(std::fwrite(data, 1, size, file) == size);
    Require(std::fclose(file) == 0);

    selvano::RecordingOpening opening = selvano::OpenRecording(path);
    if (!opening) {
        Require(opening.error().starts_with(path + ": "));
        return;
    }
    std::vector<selvano::ReceivedLine> lines;
    const selvano::HearingResult result =
        selvano::HearRecording(**opening, [&](std::vector<selvano::ReceivedLine>&& batch) {
            lines.insert(lines.end(), batch.begin(), batch.end());
        });
    Require(result.end != selvano::HearingEnd::Cancelled);
    Require((result.end == selvano::HearingEnd::Failed) == !result.error.empty());
    Require(result.error.empty() || result.error.starts_with(path + ": "));
    RequireWellFormed(lines);
}

void HearAsSamples(const std::uint8_t* data, std::size_t size) {
    if (size < sizeof(float)) {
        return;
    }
    float rate = 0;
    std::memcpy(&rate, data, sizeof rate);
    std::vector<float> samples((size - sizeof rate) / sizeof(float));
    if (!samples.empty()) {
        std::memcpy(samples.data(), data + sizeof rate, samples.size() * sizeof(float));
    }
    const bool hearable = selvano::SampleRateProblem(rate).empty();
    selvano::Receiver receiver(rate);
    receiver.Push(samples);
    receiver.Finish();
    const std::vector<selvano::ReceivedLine> lines = receiver.TakeLines();
    Require(hearable || lines.empty());
    RequireWellFormed(lines);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    HearAsFile(data, size);
    HearAsSamples(data, size);
    return 0;
}
