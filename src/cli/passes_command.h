// "selvano-cli passes": the satellite's coming passes over the station.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace selvano::cli {

extern const char* const kPassesUsage;

struct PassesEnvironment {
    // The user's conf.ini (station position, TLE_FILE, NORAD_ID); nothing without a home.
    std::optional<std::filesystem::path> settingsFile;
    double nowUnixSeconds = 0;
};

struct PassesResult {
    int status = 0;        // 0 done, 1 a file or the prediction failed, 2 a usage error
    std::string output;    // the passes, for standard output
    std::string messages;  // for standard error, one per line
};

// Runs the command with the arguments after "passes".
PassesResult RunPassesCommand(std::span<const std::string> arguments,
                              const PassesEnvironment& environment);

}  // namespace selvano::cli
