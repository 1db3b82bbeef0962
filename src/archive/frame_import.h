// Frames of other programs and stations, read from their exports for the archive:
//   - the SatNOGS DB telemetry API's JSON (a list of {"timestamp", "frame" as hex,
//     "observer"}, or a page of it under "results");
//   - the SatNOGS DB CSV export: "timestamp|hex frame" lines, or a CSV whose header names
//     timestamp, frame and (optionally) observer;
//   - this program's own CSV and JSON Lines output (raw, received_utc, lowest_confidence).
// A time-stamped log is none of these: the command line scans it as it decodes logs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archived_frame.h"

namespace selvano {

enum class ExportFormat { SatnogsJson, SatnogsCsv, OwnCsv, OwnJson };

std::string_view ExportFormatName(ExportFormat format);

// Which export text is, from its beginning; nothing when it is none of them.
std::optional<ExportFormat> ExportFormatOf(std::string_view text);

struct ImportedFrames {
    std::vector<ArchivedFrame> frames;
    // Rows that held no frame line with a reception time, with the first one's number.
    std::uint64_t skipped = 0;
    std::uint64_t firstSkippedRow = 0;
};

// Who the frames of an import belong to.
struct ImportStations {
    // This station's call sign, for this program's own output.
    std::string own;
    // The station of SatNOGS rows that name no observer.
    std::string otherwise = "satnogs";
};

// The frames of an export; source names the file. Nothing when the text is not valid
// for its format (a JSON that does not parse).
std::optional<ImportedFrames> ImportFrames(std::string_view text, ExportFormat format,
                                           const FrameSource& source,
                                           const ImportStations& stations);

// A UTC time as exports write it: 2021-03-17T12:34:56Z, with a space for the T, seconds'
// fractions, "Z", "+00:00" or nothing (UTC all the same) at the end.
std::optional<ReceptionTime> ParseExportTime(std::string_view text);

}  // namespace selvano
