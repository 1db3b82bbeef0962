#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/expected.h"
#include "records/frame_writer.h"
#include "records/reception_time.h"

namespace selvano::cli {

struct CliOptions {
    OutputFormat format = OutputFormat::Csv;
    std::vector<std::string> inputs;  // "-" is standard input
    std::string follow;               // the log to follow, when set
    bool heard = false;               // write what recordings hold as text, not frames
    bool scan = false;                // find the frames inside the running text of logs
    bool share = false;  // send frames with reception times to the servers of the settings
    // Store frames with reception times in the archive: this file, or the user's when empty.
    std::optional<std::string> archive;
    // When the recordings started, given by the user: it wins over their metadata.
    std::optional<ReceptionTime> startTime;
    bool help = false;
    bool version = false;
};

// The options, or why the arguments cannot be used.
Expected<CliOptions, std::string> ParseArguments(const std::vector<std::string>& arguments);

extern const char* const kUsage;

}  // namespace selvano::cli
