// selvano-cli on a recording: what the receiver hears, decoded as the lines of a log, or
// written out as text.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "audio/recording_reader.h"
#include "records/log_decoder.h"
#include "records/output_buffer.h"
#include "records/reception_time.h"

namespace selvano::cli {

// An input named on the command line, looked at once to tell a recording from text: a pipe
// (a FIFO, or a shell's <(...)) can be read only once, so what is read of it to tell is
// handed on.
class NamedInput {
  public:
    explicit NamedInput(std::string name);
    ~NamedInput();
    NamedInput(const NamedInput&) = delete;
    NamedInput& operator=(const NamedInput&) = delete;

    // A file libsndfile reads as audio, whatever its format, or one that starts like a
    // recording it cannot read (named then as damaged); a pipe whose first bytes are not
    // text, or start like a recording.
    bool IsRecording() const { return recording_; }
    const std::string& Name() const { return name_; }
    // For a pipe holding text, a stream that reads it from its first byte (the caller
    // closes it); nullptr for a file, which is opened by its name.
    std::FILE* TakeTextStream();

    // Opens it as a recording: a pipe is read to its end first.
    RecordingOpening OpenRecording();

  private:
    std::string name_;
    std::FILE* pipe_ = nullptr;
    std::string head_;  // the first bytes read from the pipe
    bool recording_ = false;
};

// What hearing a recording came to: the error naming it when it cannot be read or ends
// early (the frames heard before it are written), and what the user should know of audio
// heard all the same; both empty for most.
struct RecordingOutcome {
    std::string error;
    std::string notice;
};

// Decodes the lines the receiver hears in the recording as the lines of an input called by
// its name, numbered in the order they were keyed (as --heard writes them). Each frame gets
// where it starts in the recording, how surely it was heard and, where the start of the
// recording is known (start; else the recording's metadata), when it was received.
RecordingOutcome DecodeRecording(NamedInput& input, LogDecoder& decoder,
                                 std::optional<ReceptionTime> start);

// Writes the lines the receiver hears in the recording to out, one per line: the text the
// window puts into its input box.
RecordingOutcome WriteHeardText(NamedInput& input, OutputBuffer& out);

}  // namespace selvano::cli
