/*
 * Copies one parsed settings line into the station settings: a latitude, longitude, altitude, TLE
 * file or NORAD id effect sets its field, any other effect leaves the settings unchanged, and a
 * later line of the same key overwrites an earlier one.
 */
#include "settings/station_settings.h"

namespace selvano {

void ApplySettingsEffect(const SettingsEffect& effect, StationSettings& settings) {
    if (const auto* latitude = std::get_if<SetLatitude>(&effect)) {
        settings.latitude = latitude->degrees;
    } else if (const auto* longitude = std::get_if<SetLongitude>(&effect)) {
        settings.longitude = longitude->degrees;
    } else if (const auto* altitude = std::get_if<SetAltitude>(&effect)) {
        settings.altitudeMetres = altitude->metres;
    } else if (const auto* tle = std::get_if<SetTleFile>(&effect)) {
        settings.tleFile = tle->path;
    } else if (const auto* norad = std::get_if<SetNoradId>(&effect)) {
        settings.noradId = norad->id;
    }
}

}  // namespace selvano
