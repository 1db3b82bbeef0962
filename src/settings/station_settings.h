// The receiving station's place and the satellite's element sets, from conf.ini: what
// pass prediction needs.
#pragma once

#include <optional>
#include <string>

#include "settings/settings_lines.h"

namespace selvano {

struct StationSettings {
    std::optional<double> latitude;   // degrees, north positive
    std::optional<double> longitude;  // degrees, east positive
    double altitudeMetres = 0;        // ALTITUDE, 0 when not set
    std::string tleFile;              // TLE_FILE as written
    std::optional<long> noradId;      // picks the set when the file holds several
};

void ApplySettingsEffect(const SettingsEffect& effect, StationSettings& settings);

}  // namespace selvano
