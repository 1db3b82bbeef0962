/*
 * Builds a satellite schedule. It reads the station settings, then chooses the element file: an
 * explicit one first, else the settings' one, taken relative to the settings file's folder. It
 * needs a station position before it reads the file. The file is size-checked and read whole, then
 * parsed, and one set is chosen, from which an SGP4 model is made. Each failure comes back as a
 * ScheduleProblem of the matching kind, with words for the operator where there are any.
 */
#include "schedule/satellite_schedule.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/file_io.h"
#include "settings/settings_file.h"
#include "settings/station_settings.h"

namespace selvano {

namespace {

// The size is checked before the file is read whole into memory.
constexpr std::uintmax_t kTleFileLimit = 16 * 1024 * 1024;

Unexpected<ScheduleProblem> Unusable(std::string message) {
    return Unexpected<ScheduleProblem>({ScheduleProblemKind::ElementsUnusable, std::move(message)});
}

Expected<std::string, ScheduleProblem> ReadTleFile(const std::filesystem::path& path,
                                                   const std::string& name) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status)) {
        return Unusable("cannot read the element sets '" + name + "': there is no such file");
    }
    if (!std::filesystem::is_regular_file(status)) {
        return Unusable("cannot read the element sets '" + name + "': it is not a regular file");
    }
    if (std::filesystem::file_size(path, error) > kTleFileLimit || error) {
        return Unusable("the element sets '" + name +
                        "' are too large for a TLE file (over 16 MiB)");
    }
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A failed open sets failbit without eofbit, so it is reported here.
    if (!in.eof() && in.fail()) {
        return Unusable("cannot read the element sets '" + name + "'");
    }
    return text;
}

// The set to use: the one NORAD_ID names, or the only satellite's; the newest of its sets.
Expected<orbit::TwoLineElements, ScheduleProblem> ChooseSet(
    const std::vector<orbit::TwoLineElements>& sets, std::optional<long> noradId,
    const std::string& file) {
    // The sets must not be empty, as front() is read before any check.
    const long catalog = noradId.value_or(sets.front().catalogNumber);
    // Without NORAD_ID every set must carry the first one's catalogue number, or the choice is
    // refused rather than guessed.
    if (!noradId) {
        for (const auto& set : sets) {
            if (set.catalogNumber != catalog) {
                return Unusable("'" + file +
                                "' holds the element sets of several satellites: set NORAD_ID "
                                "in conf.ini to the catalogue number of the one to follow");
            }
        }
    }
    const orbit::TwoLineElements* newest = nullptr;
    // Among equal epochs the earlier set stays, since the comparison is strict.
    for (const auto& set : sets) {
        if (set.catalogNumber == catalog &&
            (!newest || set.epochUnixSeconds > newest->epochUnixSeconds)) {
            newest = &set;
        }
    }
    // This can only be reached when NORAD_ID was given and no set carries it.
    if (!newest) {
        return Unusable("'" + file + "' holds no element set of NORAD_ID " +
                        std::to_string(catalog));
    }
    return *newest;
}

}  // namespace

Expected<SatelliteSchedule, ScheduleProblem> LoadSchedule(const ScheduleSources& sources) {
    StationSettings station;
    // Without a settings file the station keeps its default settings.
    if (sources.settingsFile) {
        const std::string name = sources.settingsFile->string();
        const SettingsReadResult read =
            ReadSettings(name, [&](const SettingsEffect& e) { ApplySettingsEffect(e, station); });
        if (const std::string problem = SettingsProblemText(read, name); !problem.empty()) {
            return Unexpected<ScheduleProblem>({ScheduleProblemKind::SettingsUnreadable, problem});
        }
    }
    std::filesystem::path tlePath;
    // The element file named in the sources wins over the one in the settings.
    if (!sources.tleFile.empty()) {
        tlePath = platform::PathFromUtf8(sources.tleFile);
    } else if (!station.tleFile.empty()) {
        tlePath = platform::PathFromUtf8(station.tleFile);
        // For example, a settings file stations/conf.ini naming sat.tle gives stations/sat.tle.
        if (tlePath.is_relative() && sources.settingsFile) {
            tlePath = sources.settingsFile->parent_path() / tlePath;
        }
    } else {
        return Unexpected<ScheduleProblem>({ScheduleProblemKind::NoElementSets, {}});
    }
    // The position is checked before the element file is touched, so it is reported even when that
    // file is unreadable.
    if (!station.latitude || !station.longitude) {
        return Unexpected<ScheduleProblem>({ScheduleProblemKind::NoPosition, {}});
    }

    const std::string tleName = tlePath.string();
    const auto text = ReadTleFile(tlePath, tleName);
    if (!text) {
        return Unexpected<ScheduleProblem>(text.error());
    }
    const auto sets = orbit::ParseTleText(*text);
    if (!sets) {
        return Unusable("'" + tleName + "': " + sets.error());
    }
    const auto set = ChooseSet(*sets, station.noradId, tleName);
    if (!set) {
        return Unexpected<ScheduleProblem>(set.error());
    }
    // A set that parsed may still be refused by the model.
    const auto model = orbit::Sgp4::Create(*set);
    if (!model) {
        return Unusable("'" + tleName + "': the element set of catalogue number " +
                        std::to_string(set->catalogNumber) + " cannot be used: " + model.error());
    }
    return SatelliteSchedule{
        *set, *model, {*station.latitude, *station.longitude, station.altitudeMetres}, tlePath};
}

// This is the larger distance of the two times from the epoch, in days. For example, with the
// epoch at 0, from 86400 to 259200 gives 3.
double ElementAgeDays(const orbit::TwoLineElements& elements, double fromUnixSeconds,
                      double toUnixSeconds) {
    return std::max(std::fabs(fromUnixSeconds - elements.epochUnixSeconds),
                    std::fabs(toUnixSeconds - elements.epochUnixSeconds)) /
           86400.0;
}

}  // namespace selvano
