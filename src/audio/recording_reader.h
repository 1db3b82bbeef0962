// Reading a recording block by block as mono float samples, whatever its format, sample
// rate and channel count.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audio/recording_start_time.h"

namespace selvano {

class RecordingReader;

// What opening a recording gives: a reader, or the reason there is none.
struct RecordingOpening {
    std::unique_ptr<RecordingReader> reader;
    std::string error;  // names the file; empty when reader is set
};

// Opens the file at path. A file that is not audio, or that libsndfile cannot read, gives
// an error naming the file and what is wrong with it.
RecordingOpening OpenRecording(const std::string& path);

class RecordingReader {
  public:
    ~RecordingReader();
    RecordingReader(const RecordingReader&) = delete;
    RecordingReader& operator=(const RecordingReader&) = delete;

    const std::string& Path() const { return path_; }
    double SampleRate() const { return sample_rate_; }
    int Channels() const { return channels_; }
    // Samples per channel the file's header announces.
    std::int64_t Length() const { return length_; }
    double DurationSeconds() const { return static_cast<double>(length_) / sample_rate_; }
    // When the recording started, where its metadata says so (a WAV bext origination date
    // and time, or a date string); otherwise nothing.
    const std::optional<RecordingTime>& StartTime() const { return start_time_; }

    // Reads the next samples, each the mean of the channels, into out; returns how many.
    // 0 means the recording has ended: completely when Error() is empty; otherwise it was
    // truncated or damaged there, and Error() names the file and says so.
    std::size_t Read(std::span<float> out);
    const std::string& Error() const { return error_; }

  private:
    friend RecordingOpening OpenRecording(const std::string& path);
    struct Handle;
    RecordingReader(std::string path, std::unique_ptr<Handle> handle);
    void Fail(const std::string& reason);

    std::string path_;
    std::unique_ptr<Handle> handle_;
    double sample_rate_ = 0;
    int channels_ = 0;
    std::int64_t length_ = 0;
    std::int64_t delivered_ = 0;
    bool header_overstates_ = false;  // the header promised more data than the file holds
    std::optional<RecordingTime> start_time_;
    std::vector<float> interleaved_;
    std::string error_;
};

}  // namespace selvano
