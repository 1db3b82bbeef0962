/*
 * Runs the passes command. ParseOptions turns the arguments into PassesOptions, and
 * LoadSatelliteSetup reads the element sets and the station's place. The sets' age is then checked
 * over the span, PredictPasses computes the passes and PassesText writes them, with a heading
 * above the table. Nothing is printed here: output, messages and exit status come back in a
 * PassesResult. Argument errors end with status 2; setup failures take the status
 * LoadSatelliteSetup gives.
 */
#include "cli/passes_command.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "audio/recording_start_time.h"
#include "cli/pass_writer.h"
#include "cli/satellite_setup.h"
#include "orbit/pass_prediction.h"

namespace selvano::cli {

const char* const kPassesUsage =
    "Usage: selvano-cli passes [--days N] [--tle FILE] [--min-elevation DEG]\n"
    "                          [--format table|csv|json] [--from T]\n"
    "Lists the satellite's passes over the station: when each starts, when it is highest\n"
    "and how high, when it ends, and the azimuth at each.\n"
    "\n"
    "      --days N              how far ahead to look, in days (default 2, at most 366)\n"
    "      --tle FILE            the two-line element sets (default: TLE_FILE in conf.ini)\n"
    "      --min-elevation DEG   a pass is the time above this elevation (default 0)\n"
    "  -f, --format FORMAT       table (default), csv or json (one object per line)\n"
    "      --from T              start at this UTC time, as 2026-11-14T18:37:00Z, not now\n"
    "  -h, --help                show this help\n"
    "\n"
    "The station is LATITUDE, LONGITUDE and ALTITUDE (metres) in your conf.ini. When the\n"
    "file holds sets of several satellites, NORAD_ID picks one; of several sets of one\n"
    "satellite the newest is taken.\n";

namespace {

// Defaults are used for anything not given. fromUnixSeconds stays empty without --from, and the
// caller's now takes its place.
struct PassesOptions {
    double days = 2;
    std::string tleFile;
    double minElevationDeg = 0;
    OutputFormat format = OutputFormat::Table;
    std::optional<double> fromUnixSeconds;
    bool help = false;
};

// A number filling the whole text: "2.5" gives 2.5, while "2.5d" (trailing text), "" and the
// non-finite "inf" or "nan" give none.
std::optional<double> Number(const std::string& text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

Expected<PassesOptions, std::string> ParseOptions(std::span<const std::string> arguments) {
    PassesOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> value;
        // Only a long option may carry its value after '='. "--days=3" splits into --days and 3,
        // while "-f=csv" stays whole and is refused as unknown.
        if (const std::size_t equals = name.find('=');
            name.starts_with("--") && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        // Help is noted and parsing goes on, so a bad argument after it still fails before any
        // help is shown.
        if (name == "-h" || name == "--help") {
            options.help = true;
            continue;
        }
        const bool known = name == "--days" || name == "--tle" || name == "--min-elevation" ||
                           name == "--format" || name == "-f" || name == "--from";
        if (!known) {
            return Unexpected<std::string>("passes: unknown argument '" + arguments[i] + "'");
        }
        // Otherwise the next argument is the value, whatever it looks like: "--tle --days" takes
        // "--days" as the file name.
        if (!value) {
            if (i + 1 >= arguments.size()) {
                return Unexpected<std::string>("passes: option '" + name + "' needs a value");
            }
            value = arguments[++i];
        }
        const auto invalid = [&](const std::string& want) {
            return Unexpected<std::string>("passes: " + name + " '" + *value + "': " + want);
        };
        if (name == "--days") {
            const auto days = Number(*value);
            // 0 and 366.5 are refused; 0.5 and 366 are taken.
            if (!days || !(*days > 0 && *days <= 366)) {
                return invalid("give a number of days above 0, at most 366");
            }
            options.days = *days;
        } else if (name == "--tle") {
            options.tleFile = *value;
        } else if (name == "--min-elevation") {
            const auto degrees = Number(*value);
            if (!degrees || !(*degrees >= -90 && *degrees <= 90)) {
                return invalid("give degrees from -90 to 90");
            }
            options.minElevationDeg = *degrees;
        } else if (name == "--format" || name == "-f") {
            if (*value == "table") {
                options.format = OutputFormat::Table;
            } else if (*value == "csv") {
                options.format = OutputFormat::Csv;
            } else if (*value == "json") {
                options.format = OutputFormat::Json;
            } else {
                return invalid("the formats are table, csv and json");
            }
        } else {
            // Only the form of 2026-11-14T18:37:00Z reaches ParseRecordingTime: 20 characters with
            // T at index 10 and Z at the end. A space for the T, or any other length, is refused
            // before it.
            const auto time = value->size() == 20 && (*value)[10] == 'T' && value->back() == 'Z'
                                  ? ParseRecordingTime(*value)
                                  : std::nullopt;
            if (!time) {
                return invalid("give a UTC time such as 2026-11-14T18:37:00Z");
            }
            options.fromUnixSeconds = static_cast<double>(time->time_since_epoch().count());
        }
    }
    return options;
}

// The table's heading: the satellite's name with a space after it when it has one, its catalogue
// number, the minimum elevation and the station with hemisphere letters. For example, latitude
// -33.5 gives "33.5000S".
std::string Heading(const orbit::TwoLineElements& set, const orbit::GeodeticPosition& station,
                    const PassesOptions& options) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "Passes of %s%s(catalogue %ld) above %g deg elevation, seen from "
                  "%.4f%c %.4f%c at %g m:\n",
                  set.name.c_str(), set.name.empty() ? "" : " ", set.catalogNumber,
                  options.minElevationDeg, std::fabs(station.latitudeDeg),
                  station.latitudeDeg < 0 ? 'S' : 'N', std::fabs(station.longitudeDeg),
                  station.longitudeDeg < 0 ? 'W' : 'E', station.altitudeM);
    return text;
}

}  // namespace

PassesResult RunPassesCommand(std::span<const std::string> arguments,
                              const PassesEnvironment& environment) {
    PassesResult result;
    // Every failure sets the status and adds the prefixed message, then returns result, keeping
    // any note added before.
    const auto fail = [&](int status, const std::string& message) {
        result.status = status;
        result.messages += "selvano-cli: " + message + "\n";
        return result;
    };
    const auto parsed = ParseOptions(arguments);
    if (!parsed) {
        return fail(2, parsed.error());
    }
    const PassesOptions& options = *parsed;
    // Help is shown only after the arguments parse, and it loads no settings.
    if (options.help) {
        result.output = kPassesUsage;
        return result;
    }

    const auto schedule = LoadSatelliteSetup("passes", options.tleFile, environment.settingsFile);
    if (!schedule) {
        return fail(schedule.error().status, schedule.error().message);
    }
    const orbit::TwoLineElements& set = schedule->elements;
    const orbit::GeodeticPosition& where = schedule->station;

    // The span starts at --from when given, else at the caller's now, and lasts days × 86400
    // seconds: 2 days from 1700000000 end at 1700172800.
    const double from = options.fromUnixSeconds.value_or(environment.nowUnixSeconds);
    // The sets' age over the span decides what happens. Past kUselessElementDays the command fails
    // with status 1; past kStaleElementDays it only adds a note and goes on.
    const double ageDays = ElementAgeDays(set, from, from + options.days * 86400.0);
    if (ageDays > kUselessElementDays) {
        return fail(1, "passes: the element set of catalogue number " +
                           std::to_string(set.catalogNumber) + " is " +
                           std::to_string(static_cast<long>(ageDays)) +
                           " days from its epoch, too far for any prediction: fetch a fresh one");
    }
    if (ageDays > kStaleElementDays) {
        result.messages += "selvano-cli: note: the element set is " +
                           std::to_string(static_cast<long>(ageDays)) +
                           " days from its epoch: passes may be minutes off; fetch a fresh one\n";
    }
    const auto passes =
        orbit::PredictPasses(schedule->model, set.epochUnixSeconds, where,
                             {from, from + options.days * 86400.0, options.minElevationDeg});
    if (!passes) {
        return fail(1, "passes: " + passes.error());
    }
    // Only the table gets the heading, so CSV starts with its header row and JSON with its first
    // object.
    if (options.format == OutputFormat::Table) {
        result.output = Heading(set, where, options);
    }
    result.output += PassesText(options.format, *passes);
    return result;
}

}  // namespace selvano::cli
