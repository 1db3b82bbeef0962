// Reading a recording block by block as mono float samples, whatever its format, sample
// rate and channel count.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audio/recording_start_time.h"
#include "common/expected.h"

namespace selvano {

class RecordingReader;

// What opening a recording gives: a reader, or the reason there is none, naming the file.
using RecordingOpening = Expected<std::unique_ptr<RecordingReader>, std::string>;

// True when the file at path is a recording: libsndfile reads it as audio (whatever the
// format: WAV, FLAC, Ogg, MP3, NIST, VOC, ...), or it starts like a recording libsndfile
// cannot read (named then as damaged rather than read as text).
bool IsRecording(const std::string& path);

// Opens the file at path. A file that is not audio, or that libsndfile cannot read, gives
// an error naming the file and what is wrong with it.
RecordingOpening OpenRecording(const std::string& path);
// The same, named name in every message.
RecordingOpening OpenRecordingAs(const std::string& name, const std::string& path);

// Opens a recording arriving through a pipe (a FIFO, or a shell's <(...)), of which head
// was already read from stream: the rest is read to its end into a temporary file, which
// goes with the reader.
RecordingOpening OpenPipedRecording(const std::string& name, std::string_view head,
                                    std::FILE* stream);

class RecordingReader {
  public:
    struct Handle;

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
    // truncated or damaged there, and Error() names the file and says so, with how much of
    // what its header promised was not there to hear.
    std::size_t Read(std::span<float> out);
    const std::string& Error() const { return error_; }
    // Once it has ended: what the user should know of a recording read whole all the same
    // (its header said it held no audio); empty for most.
    const std::string& Notice() const { return notice_; }

  private:
    friend RecordingOpening OpenRecordingAs(const std::string& name, const std::string& path);
    friend RecordingOpening OpenPipedRecording(const std::string& name, std::string_view head,
                                               std::FILE* stream);
    RecordingReader(std::string path, std::unique_ptr<Handle> handle);
    void Fail(const std::string& reason);
    void Ended();

    std::string path_;
    std::unique_ptr<Handle> handle_;
    double sample_rate_ = 0;
    int channels_ = 0;
    std::int64_t length_ = 0;
    std::int64_t delivered_ = 0;
    bool ended_ = false;
    // Bytes of audio the header promised where the file holds fewer, and those it holds.
    std::uint64_t promised_bytes_ = 0;
    std::uint64_t held_bytes_ = 0;
    bool unsized_ = false;  // the header said no audio, and the audio after it is read
    std::string notice_;
    std::optional<RecordingTime> start_time_;
    std::vector<float> interleaved_;
    std::string error_;
};

}  // namespace selvano
