// selvano-cli on a recording: what the receiver hears, decoded as the lines of a log, or
// written out as text.
#pragma once

#include <optional>
#include <string>

#include "cli/opened_input.h"
#include "records/log_decoder.h"
#include "records/output_buffer.h"
#include "records/reception_time.h"

namespace selvano::cli {

// Whether input, called name, holds a recording: a file libsndfile reads as audio,
// whatever its format, or one that starts like a recording it cannot read (named then as
// damaged); a pipe (a FIFO, a shell's <(...)) whose first bytes start like a recording or
// are not text. Compressed logs are told apart before this is asked.
bool HoldsRecording(const OpenedInput& input, const std::string& name);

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
// A pipe is read to its end first: the recording reader needs to seek.
RecordingOutcome DecodeRecording(OpenedInput& input, const std::string& name, LogDecoder& decoder,
                                 std::optional<ReceptionTime> start);

// Writes the lines the receiver hears in the recording to out, one per line: the text the
// window puts into its input box.
RecordingOutcome WriteHeardText(OpenedInput& input, const std::string& name, OutputBuffer& out);

}  // namespace selvano::cli
