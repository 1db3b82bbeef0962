// The satellite's orbit and the station's place, as the user's conf.ini names them (TLE_FILE,
// NORAD_ID, LATITUDE, LONGITUDE, ALTITUDE): what predicting passes needs, read one way for
// the command line and the window alike.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "common/expected.h"
#include "orbit/sgp4.h"
#include "orbit/station_geometry.h"
#include "orbit/two_line_elements.h"

namespace selvano {

// Elements older than this give passes minutes off; the operator is told to renew them.
inline constexpr double kStaleElementDays = 14;
// A year from their epoch elements tell nothing useful about where a satellite is, and
// the resonance integration of a deep-space orbit grows slow with the distance.
inline constexpr double kUselessElementDays = 366;

struct ScheduleSources {
    std::optional<std::filesystem::path> settingsFile;  // the user's conf.ini, if any
    std::string tleFile;  // element sets given instead of conf.ini's TLE_FILE (UTF-8)
};

enum class ScheduleProblemKind {
    SettingsUnreadable,  // conf.ini is there but cannot be read
    NoElementSets,       // neither a TLE file given nor TLE_FILE set
    NoPosition,          // LATITUDE or LONGITUDE is not set
    ElementsUnusable,    // the TLE file cannot be read, holds no usable set for the satellite
};

struct ScheduleProblem {
    ScheduleProblemKind kind = ScheduleProblemKind::ElementsUnusable;
    // Why, naming the file, for SettingsUnreadable and ElementsUnusable; the callers say
    // in their own words where the missing settings go.
    std::string message;
};

struct SatelliteSchedule {
    orbit::TwoLineElements elements;  // the newest set of the satellite followed
    orbit::Sgp4 model;
    orbit::GeodeticPosition station;
    std::filesystem::path tleFile;  // where the elements were read
};

// Reads the settings and the element sets. A relative TLE_FILE is found beside the conf.ini
// that names it; only a regular file of a sensible size is read, so that a pipe or a device
// never blocks or fills memory. When the file holds several satellites, NORAD_ID picks one;
// of several sets of one satellite the newest is taken.
Expected<SatelliteSchedule, ScheduleProblem> LoadSchedule(const ScheduleSources& sources);

// Days from the elements' epoch to the farther end of the span from..to (unix seconds).
double ElementAgeDays(const orbit::TwoLineElements& elements, double fromUnixSeconds,
                      double toUnixSeconds);

}  // namespace selvano
