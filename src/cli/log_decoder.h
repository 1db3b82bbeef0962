#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "cli/frame_writer.h"
#include "decoder/frame_record.h"

namespace selvano::cli {

// Decodes logs one after another as one run: frames are numbered across all inputs and
// one thermistor resistance is carried from frame to frame.
class LogDecoder {
  public:
    LogDecoder(FrameWriter& writer, OutputBuffer& out) : writer_(writer), out_(out) {}

    // Decodes every line of stream; name is what the output calls the input. Returns the
    // error number when reading failed part-way (the frames before it are written), else 0.
    int DecodeStream(std::FILE* stream, std::string_view name);

    // Decodes one line of the input called name.
    void DecodeLine(std::string_view line, std::string_view name, std::uint64_t lineNumber);

    // Frames decoded so far in the run.
    std::uint64_t FrameCount() const { return frameCount_; }

  private:
    FrameWriter& writer_;
    OutputBuffer& out_;
    std::string normalised_;
    std::uint64_t frameCount_ = 0;
    double thermistorOhms_ = 0.0;
};

}  // namespace selvano::cli
