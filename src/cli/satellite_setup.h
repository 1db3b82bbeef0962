// The satellite's schedule as the command line loads it: from --tle or conf.ini's TLE_FILE,
// with the station's place, and what is missing said in the words of the command that asked.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "common/expected.h"
#include "schedule/satellite_schedule.h"

namespace selvano::cli {

struct SetupFailure {
    int status = 1;  // 1: a file could not be used; 2: something is not set
    std::string message;
};

// command names who asks ("passes", "--passes-only") in the messages; tleFile is what
// --tle gave, empty for TLE_FILE of the settings file.
Expected<SatelliteSchedule, SetupFailure> LoadSatelliteSetup(
    const std::string& command, const std::string& tleFile,
    const std::optional<std::filesystem::path>& settingsFile);

}  // namespace selvano::cli
