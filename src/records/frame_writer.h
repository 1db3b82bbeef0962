#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/frame_format.h"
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
// After those, only for a run that follows the satellite's passes: the pass a frame was
// heard in (named by its start) and where the satellite stood then.
inline constexpr std::string_view kPassStartKey = "pass_start_utc";
inline constexpr std::string_view kAzimuthKey = "azimuth_deg";
inline constexpr std::string_view kElevationKey = "elevation_deg";

// Which columns a writer writes: those every run has, or those and the sky's.
enum class FrameColumns { Reception, ReceptionAndSky };

// Writes decoded frames in one output format. A row is written in three parts: the head
// (file, line, frame, raw line), one cell per channel, and the tail (the suspect fields and
// the columns after them). The parts are also what PlainFrameRows keeps in tables, so both
// ways of writing a row give the same text.
class FrameWriter {
  public:
    virtual ~FrameWriter() = default;
    // Whatever comes before the first frame (a header row), written even without frames.
    virtual void Begin(std::string& out) = 0;

    void Write(const DecodedFrame& frame, std::string& out) {
        AppendHead(out, frame.file, frame.line, frame.frame, frame.raw);
        for (const FrameField& field : kFrameFields) {
            const auto slot = static_cast<std::size_t>(field.slot);
            AppendField(
                out, field,
                frame.written.test(slot) ? std::optional(frame.record.Value[slot]) : std::nullopt,
                frame.record.suspect.Test(field.slot));
        }
        AppendTail(out, frame);
    }

    virtual void AppendHead(std::string& out, std::string_view file, std::uint64_t line,
                            std::uint64_t frame, std::string_view raw) = 0;
    // The cell of one channel, with what separates it from the cell before: its value, or
    // nothing where the field failed, and whether the field is suspect.
    virtual void AppendField(std::string& out, const FrameField& field, std::optional<double> value,
                             bool suspect) = 0;
    // The suspect fields, the columns after them and the row's end.
    virtual void AppendTail(std::string& out, const DecodedFrame& frame) = 0;
};

// inputNames are the names given on the command line, for a table's file column.
std::unique_ptr<FrameWriter> MakeFrameWriter(OutputFormat format,
                                             const std::vector<std::string>& inputNames,
                                             FrameColumns columns = FrameColumns::Reception);

// An angle as the sky columns write it: in degrees to the hundredth, as the pass listing.
std::string SkyAngleText(double degrees);

}  // namespace selvano
