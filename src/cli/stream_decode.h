#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "cli/byte_source.h"
#include "records/log_decoder.h"

namespace selvano::cli {

// What reading one text input came to.
struct TextRead {
    int error = 0;               // the error number when reading failed part-way, else 0
    std::string reason;          // why, in words
    bool heldText = false;       // a character other than whitespace was read
    std::uint64_t rejoined = 0;  // frames found broken up and put back together
};

// Whether a line holds a character other than whitespace.
inline bool HoldsText(std::string_view line) {
    return line.find_first_not_of(" \t\r\v\f") != std::string_view::npos;
}

// Decodes every line of stream; name is what the output calls the input. When reading
// fails part-way, the frames before it are written.
TextRead DecodeStream(std::FILE* stream, std::string_view name, LogDecoder& decoder);
TextRead DecodeStream(ByteSource& bytes, std::string_view name, LogDecoder& decoder);

// As DecodeStream, but finds the frames inside running text (scan/running_text_scanner.h).
// Frames put back together are counted in rejoined.
TextRead ScanStream(ByteSource& bytes, std::string_view name, LogDecoder& decoder);

// Says how many frames of the input called name were found broken up and put together.
std::string RejoinedNote(std::string_view name, std::uint64_t rejoined);

// Says that the input called name held text but no frame line, and what one looks like.
std::string NoFrameLineNote(std::string_view name, bool scanned);

}  // namespace selvano::cli
