// selvano-cli on a recording: what the receiver hears, decoded as the lines of a log, or
// written out as text.
#pragma once

#include <optional>
#include <string>

#include "records/log_decoder.h"
#include "records/output_buffer.h"
#include "records/reception_time.h"

namespace selvano::cli {

// Decodes the lines the receiver hears in the recording at path as the lines of an input
// called path, numbered in the order they were keyed (as --heard writes them). Each frame
// gets where it starts in the recording, how surely it was heard and, where the start of
// the recording is known (start; else the recording's metadata), when it was received.
// Returns the error naming the file when the recording cannot be read or ends early (the
// frames heard before it are written), else an empty text.
std::string DecodeRecording(const std::string& path, LogDecoder& decoder,
                            std::optional<ReceptionTime> start);

// Writes the lines the receiver hears in the recording at path to out, one per line: the
// text the window puts into its input box. Errors as DecodeRecording.
std::string WriteHeardText(const std::string& path, OutputBuffer& out);

}  // namespace selvano::cli
