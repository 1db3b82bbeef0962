#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "records/decoded_frame.h"
#include "records/output_buffer.h"

namespace selvano {

enum class OutputFormat { Csv, Json, Table };

// The columns after `suspect`, in order, as the CSV header and the JSON keys name them:
// where the frame starts in a recording, when it was received, and how surely its least
// sure character was heard. Each is empty where the input does not know it.
inline constexpr std::string_view kRecordingTimeKey = "recording_time_s";
inline constexpr std::string_view kReceivedUtcKey = "received_utc";
inline constexpr std::string_view kLowestConfidenceKey = "lowest_confidence";

// Writes decoded frames in one output format.
class FrameWriter {
  public:
    virtual ~FrameWriter() = default;
    // Whatever comes before the first frame (a header row), written even without frames.
    virtual void Begin(std::string& out) = 0;
    virtual void Write(const DecodedFrame& frame, std::string& out) = 0;
};

// inputNames are the names given on the command line, for a table's file column.
std::unique_ptr<FrameWriter> MakeFrameWriter(OutputFormat format,
                                             const std::vector<std::string>& inputNames);

}  // namespace selvano
