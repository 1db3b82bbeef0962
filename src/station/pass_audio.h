// Every pass's audio kept as FLAC, so that a pass can be heard again later by a better
// receiver: one file per pass, named by the pass's start, with the moment its first sample
// was recorded in its metadata (which selvano-cli reads back for received_utc). The oldest
// files go once the folder holds more than the size, or files older than the age, the
// operator set.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "records/reception_time.h"

namespace selvano {

struct PassAudioSettings {
    std::filesystem::path folder;
    std::optional<std::uintmax_t> maxBytes;  // of all pass files together
    std::optional<std::chrono::seconds> maxAge;
};

// "selvano-pass-2026-12-13T18-37-05Z.flac": the pass's start in UTC, with no character a
// file system refuses; sorting the names sorts the passes.
std::string PassAudioName(ReceptionTime passStart);

class PassAudioKeeper {
  public:
    // tell: what the operator should know (a file that cannot be written, files removed).
    PassAudioKeeper(PassAudioSettings settings, std::function<void(const std::string&)> tell);
    ~PassAudioKeeper();
    PassAudioKeeper(const PassAudioKeeper&) = delete;
    PassAudioKeeper& operator=(const PassAudioKeeper&) = delete;

    // Starts the file of the pass that began at passStart, its first sample recorded at
    // firstSample. A pass heard again after its input came back gets a second file beside
    // the first ("...Z-2.flac").
    void Begin(ReceptionTime passStart, ReceptionTime firstSample, double sampleRate);
    // Adds mono samples at full scale 1.
    void Write(std::span<const float> samples);
    // Ends the file, then removes what lies beyond the size or age.
    void End(ReceptionTime now);

    // Removes the oldest pass files (never the one being written) while the folder holds
    // more than the size, and those begun longer ago than the age.
    void Prune(ReceptionTime now);

  private:
    PassAudioSettings settings_;
    std::function<void(const std::string&)> tell_;
    struct File;
    std::unique_ptr<File> file_;
    std::filesystem::path writing_;
};

}  // namespace selvano
