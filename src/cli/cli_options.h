#pragma once

#include <optional>
#include <string>
#include <vector>

#include "records/frame_writer.h"

namespace selvano::cli {

struct CliOptions {
    OutputFormat format = OutputFormat::Csv;
    std::vector<std::string> inputs;  // "-" is standard input
    std::string follow;               // the log to follow, when set
    bool help = false;
    bool version = false;
};

struct ParsedArguments {
    std::optional<CliOptions> options;
    std::string error;  // why the arguments could not be used, when options is empty
};

ParsedArguments ParseArguments(const std::vector<std::string>& arguments);

extern const char* const kUsage;

}  // namespace selvano::cli
