// What predicting the satellite's passes needs, gathered from the command line and the
// user's conf.ini: its element set (from --tle or TLE_FILE, the one NORAD_ID names) and
// the station's place (LATITUDE, LONGITUDE, ALTITUDE).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "common/expected.h"
#include "orbit/sgp4.h"
#include "orbit/station_geometry.h"
#include "orbit/two_line_elements.h"

namespace selvano::cli {

struct SatelliteSetup {
    orbit::TwoLineElements set;
    orbit::Sgp4 model;
    orbit::GeodeticPosition station;
    std::filesystem::path tleFile;  // where the set was read
};

struct SetupFailure {
    int status = 1;  // 1: a file could not be used; 2: something is not set
    std::string message;
};

// command names who asks ("passes", "--passes-only") in the messages; tleFile is what
// --tle gave, empty for TLE_FILE of the settings file.
Expected<SatelliteSetup, SetupFailure> LoadSatelliteSetup(
    const std::string& command, const std::string& tleFile,
    const std::optional<std::filesystem::path>& settingsFile);

// Elements older than this give passes minutes off; the operator is told to renew them.
inline constexpr double kStaleElementDays = 14;

}  // namespace selvano::cli
