/*
 * Loads the satellite's schedule from --tle or the settings file. Each kind of failure becomes a
 * message naming the command, with status 2 for something not set and 1 for a file that could not
 * be read or used.
 */
#include "cli/satellite_setup.h"

namespace selvano::cli {

Expected<SatelliteSchedule, SetupFailure> LoadSatelliteSetup(
    const std::string& command, const std::string& tleFile,
    const std::optional<std::filesystem::path>& settingsFile) {
    auto schedule = LoadSchedule({settingsFile, tleFile});
    if (schedule) {
        return std::move(*schedule);
    }
    // Without a settings file, the messages say "your conf.ini".
    const std::string settingsName = settingsFile ? settingsFile->string() : "your conf.ini";
    const ScheduleProblem& problem = schedule.error();
    const auto fail = [](int status, std::string message) {
        return Unexpected<SetupFailure>(SetupFailure{status, std::move(message)});
    };
    switch (problem.kind) {
        case ScheduleProblemKind::SettingsUnreadable:
            return fail(1, command + ": " + problem.message);
        case ScheduleProblemKind::NoElementSets:
            return fail(2, command +
                               " needs the satellite's two-line element sets: give --tle FILE or "
                               "set TLE_FILE in " +
                               settingsName);
        case ScheduleProblemKind::NoPosition:
            return fail(2, command +
                               " needs the station's position: set LATITUDE and LONGITUDE (and "
                               "ALTITUDE in metres) in " +
                               settingsName);
        // Unusable element sets fall through to the loader's own message, without the command's
        // name.
        case ScheduleProblemKind::ElementsUnusable:
            break;
    }
    return fail(1, problem.message);
}

}  // namespace selvano::cli
