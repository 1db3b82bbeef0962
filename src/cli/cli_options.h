#pragma once

#include <string>
#include <vector>

#include "common/expected.h"
#include "records/frame_writer.h"

namespace selvano::cli {

struct CliOptions {
    OutputFormat format = OutputFormat::Csv;
    std::vector<std::string> inputs;  // "-" is standard input
    std::string follow;               // the log to follow, when set
    bool help = false;
    bool version = false;
};

// The options, or why the arguments cannot be used.
Expected<CliOptions, std::string> ParseArguments(const std::vector<std::string>& arguments);

extern const char* const kUsage;

}  // namespace selvano::cli
