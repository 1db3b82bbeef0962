#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "decoder/frame_record.h"
#include "records/frame_writer.h"

namespace selvano {

// What a run carries from frame to frame, and from one input to the next.
struct RunState {
    std::uint64_t frames = 0;     // frames decoded so far in the run
    double thermistorOhms = 0.0;  // the resistance a thermistor reading of FF reuses
};

// Decodes the lines of logs one after another as one run and hands each frame to a
// writer: frames are numbered across all inputs and one thermistor resistance is carried
// from frame to frame.
class LogDecoder {
  public:
    LogDecoder(FrameWriter& writer, OutputBuffer& out) : writer_(writer), out_(out) {}

    // Decodes one line of the input called name. A frame heard from audio gets its fields
    // heard uncertainly marked suspect, beside those holding no digit.
    void DecodeLine(std::string_view line, std::string_view name, std::uint64_t lineNumber,
                    const LineOrigin& origin = {});

    // Frames decoded so far in the run.
    std::uint64_t FrameCount() const { return state_.frames; }

    // The run's state, for a decode of some of its lines elsewhere (in parallel, or from
    // tables) that continues the run and hands it on.
    RunState& State() { return state_; }

  private:
    FrameWriter& writer_;
    OutputBuffer& out_;
    std::string normalised_;
    RunState state_;
};

}  // namespace selvano
