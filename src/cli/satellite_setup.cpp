#include "cli/satellite_setup.h"

#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/file_io.h"
#include "settings/settings_file.h"
#include "settings/station_settings.h"

namespace selvano::cli {

namespace {

constexpr std::uintmax_t kTleFileLimit = 16 * 1024 * 1024;

// The whole of a TLE file; only a regular file (or a link to one) of a sensible size is
// read, so a pipe or a device never blocks or fills memory.
Expected<std::string, std::string> ReadTleFile(const std::filesystem::path& path,
                                               const std::string& name) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status)) {
        return Unexpected<std::string>("cannot read the element sets '" + name +
                                       "': there is no such file");
    }
    if (!std::filesystem::is_regular_file(status)) {
        return Unexpected<std::string>("cannot read the element sets '" + name +
                                       "': it is not a regular file");
    }
    if (std::filesystem::file_size(path, error) > kTleFileLimit || error) {
        return Unexpected<std::string>("the element sets '" + name +
                                       "' are too large for a TLE file (over 16 MiB)");
    }
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.eof() && in.fail()) {
        return Unexpected<std::string>("cannot read the element sets '" + name + "'");
    }
    return text;
}

// The set to use: the one NORAD_ID names, or the only satellite's; the newest of its sets.
Expected<orbit::TwoLineElements, std::string> ChooseSet(
    const std::vector<orbit::TwoLineElements>& sets, std::optional<long> noradId,
    const std::string& file) {
    long catalog = noradId.value_or(sets.front().catalogNumber);
    if (!noradId) {
        for (const auto& set : sets) {
            if (set.catalogNumber != catalog) {
                return Unexpected<std::string>(
                    "'" + file +
                    "' holds the element sets of several satellites: set NORAD_ID in conf.ini "
                    "to the catalogue number of the one to follow");
            }
        }
    }
    const orbit::TwoLineElements* newest = nullptr;
    for (const auto& set : sets) {
        if (set.catalogNumber == catalog &&
            (!newest || set.epochUnixSeconds > newest->epochUnixSeconds)) {
            newest = &set;
        }
    }
    if (!newest) {
        return Unexpected<std::string>("'" + file + "' holds no element set of NORAD_ID " +
                                       std::to_string(catalog));
    }
    return *newest;
}

Unexpected<SetupFailure> Fail(int status, std::string message) {
    return Unexpected<SetupFailure>(SetupFailure{status, std::move(message)});
}

}  // namespace

Expected<SatelliteSetup, SetupFailure> LoadSatelliteSetup(
    const std::string& command, const std::string& tleFile,
    const std::optional<std::filesystem::path>& settingsFile) {
    StationSettings station;
    std::string settingsName = "your conf.ini";
    if (settingsFile) {
        settingsName = settingsFile->string();
        const SettingsReadResult read = ReadSettings(
            settingsName, [&](const SettingsEffect& e) { ApplySettingsEffect(e, station); });
        if (const std::string problem = SettingsProblemText(read, settingsName); !problem.empty()) {
            return Fail(1, command + ": " + problem);
        }
    }
    std::filesystem::path tlePath;
    if (!tleFile.empty()) {
        tlePath = platform::PathFromUtf8(tleFile);
    } else if (!station.tleFile.empty()) {
        // A relative TLE_FILE is found beside the conf.ini that names it.
        tlePath = platform::PathFromUtf8(station.tleFile);
        if (tlePath.is_relative() && settingsFile) {
            tlePath = settingsFile->parent_path() / tlePath;
        }
    } else {
        return Fail(2, command +
                           " needs the satellite's two-line element sets: give --tle FILE or "
                           "set TLE_FILE in " +
                           settingsName);
    }
    if (!station.latitude || !station.longitude) {
        return Fail(2, command +
                           " needs the station's position: set LATITUDE and LONGITUDE (and "
                           "ALTITUDE in metres) in " +
                           settingsName);
    }

    const std::string tleName = tlePath.string();
    const auto text = ReadTleFile(tlePath, tleName);
    if (!text) {
        return Fail(1, text.error());
    }
    const auto sets = orbit::ParseTleText(*text);
    if (!sets) {
        return Fail(1, "'" + tleName + "': " + sets.error());
    }
    auto set = ChooseSet(*sets, station.noradId, tleName);
    if (!set) {
        return Fail(1, set.error());
    }
    auto model = orbit::Sgp4::Create(*set);
    if (!model) {
        return Fail(1, "'" + tleName + "': the element set of catalogue number " +
                           std::to_string(set->catalogNumber) +
                           " cannot be used: " + model.error());
    }
    return SatelliteSetup{std::move(*set),
                          std::move(*model),
                          {*station.latitude, *station.longitude, station.altitudeMetres},
                          tlePath};
}

}  // namespace selvano::cli
