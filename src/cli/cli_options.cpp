#include "cli/cli_options.h"

#include <optional>

#include "audio/recording_start_time.h"

namespace selvano::cli {

const char* const kUsage =
    "Usage: selvano-cli [--format csv|table|json] [--scan] [--share] [--archive[=A]]\n"
    "                   [--start-time T] [FILE ...]\n"
    "       selvano-cli --heard FILE ...\n"
    "       selvano-cli [--format csv|table|json] [--scan] [--share] [--archive[=A]]\n"
    "                   --follow FILE\n"
    "       selvano-cli history|import ...   (see selvano-cli history --help)\n"
    "Decodes the frame lines of SELVANO-II CW beacon logs and recordings.\n"
    "\n"
    "With no FILE, or when FILE is -, reads standard input, always as text.\n"
    "A FILE whose content is audio (WAV, FLAC, Ogg, ...) is heard by the CW receiver.\n"
    "\n"
    "  -f, --format FORMAT  csv (default): a header row, then one row per frame\n"
    "                       json: one JSON object per line and frame\n"
    "                       table: aligned columns with units, as the window shows them\n"
    "      --follow FILE    decode FILE, then keep decoding the lines appended to it\n"
    "                       until interrupted (Ctrl+C), like tail -f\n"
    "      --scan           find frames inside running text: after a time stamp such\n"
    "                       as RX (2026-11-14 18:37Z): and several on one line\n"
    "      --share          send each frame with a reception time to the servers of\n"
    "                       your conf.ini (SHARE_URL, CALLSIGN, ...); frames wait in\n"
    "                       a queue on disk until a server takes them\n"
    "      --archive[=A]    also store each frame with a reception time in the\n"
    "                       station's archive (A, or archive.sqlite in your data\n"
    "                       folder), once however often it is received\n"
    "      --heard          write the text heard in recordings, a line per line the\n"
    "                       receiver decoded, instead of frames\n"
    "      --start-time T   when the recordings started, in UTC, as\n"
    "                       2026-11-14T18:37:00Z, for the received_utc column;\n"
    "                       otherwise a start time in a recording's metadata is used\n"
    "  -h, --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "\n"
    "A field that cannot be decoded is left empty (csv, table) or null (json);\n"
    "so are recording_time_s, received_utc and lowest_confidence where unknown.\n"
    "Exit status: 0 when every input was read, 1 when one could not be read,\n"
    "2 on a usage error.\n";

namespace {

std::optional<OutputFormat> FormatNamed(const std::string& name) {
    if (name == "csv")
        return OutputFormat::Csv;
    if (name == "json")
        return OutputFormat::Json;
    if (name == "table")
        return OutputFormat::Table;
    return std::nullopt;
}

Unexpected<std::string> Failure(std::string error) {
    return Unexpected(std::move(error));
}

// Only the one unambiguous form: a date, "T", a time of day and "Z".
std::optional<ReceptionTime> UtcTimeNamed(const std::string& text) {
    constexpr std::size_t kLength = 20;  // 2026-11-14T18:37:00Z
    if (text.size() != kLength || text[10] != 'T' || text.back() != 'Z' || text[13] != ':') {
        return std::nullopt;
    }
    const auto time = ParseRecordingTime(text);
    if (!time) {
        return std::nullopt;
    }
    return ReceptionTime(*time);
}

// Whether argument is the long option name (as "--name value" or "--name=value") or its
// short form.
bool IsOption(const std::string& argument, std::string_view name, std::string_view shortName = {}) {
    return argument == name || (!shortName.empty() && argument == shortName) ||
           (argument.starts_with(name) && argument.size() > name.size() &&
            argument[name.size()] == '=');
}

// The value of the option at arguments[i], after its "=" or as the next argument (then i
// moves on to it); nothing when it has none.
std::optional<std::string> OptionValue(const std::vector<std::string>& arguments, std::size_t& i) {
    const std::string& argument = arguments[i];
    if (const std::size_t equals = argument.find('='); equals != std::string::npos) {
        return argument.substr(equals + 1);
    }
    if (i + 1 < arguments.size()) {
        return arguments[++i];
    }
    return std::nullopt;
}

}  // namespace

Expected<CliOptions, std::string> ParseArguments(const std::vector<std::string>& arguments) {
    CliOptions options;
    bool onlyFiles = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (onlyFiles || argument == "-" || argument.empty() || argument[0] != '-') {
            options.inputs.push_back(argument);
        } else if (argument == "--") {
            onlyFiles = true;
        } else if (argument == "-h" || argument == "--help") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (IsOption(argument, "--format", "-f")) {
            const auto name = OptionValue(arguments, i);
            if (!name) {
                return Failure("option '" + argument + "' needs a format: csv, table or json");
            }
            const auto format = FormatNamed(*name);
            if (!format) {
                return Failure("unknown format '" + *name + "': choose csv, table or json");
            }
            options.format = *format;
        } else if (argument == "--heard") {
            options.heard = true;
        } else if (argument == "--scan") {
            options.scan = true;
        } else if (argument == "--share") {
            options.share = true;
        } else if (argument == "--archive") {
            options.archive = "";
        } else if (argument.starts_with("--archive=")) {
            // The file only after "=": "--archive FILE" would take an input for the archive.
            options.archive = argument.substr(std::string_view("--archive=").size());
            if (options.archive->empty()) {
                return Failure("option '--archive=' needs a file after the '='");
            }
        } else if (IsOption(argument, "--start-time")) {
            const auto text = OptionValue(arguments, i);
            if (!text) {
                return Failure("option '--start-time' needs a time such as 2026-11-14T18:37:00Z");
            }
            options.startTime = UtcTimeNamed(*text);
            if (!options.startTime) {
                return Failure("start time '" + *text +
                               "' is not a UTC time such as 2026-11-14T18:37:00Z");
            }
        } else if (argument == "--follow") {
            if (i + 1 >= arguments.size()) {
                return Failure("option '--follow' needs the file to follow");
            }
            options.follow = arguments[++i];
        } else {
            return Failure("unknown option '" + argument + "'");
        }
    }
    if (options.heard && options.scan) {
        return Failure("--heard writes what recordings hold; --scan is for text logs");
    }
    if (options.heard && options.share) {
        return Failure("--heard writes text, which has no frames to share: leave out --share");
    }
    if (options.heard && options.archive) {
        return Failure("--heard writes text, which has no frames to archive: leave out --archive");
    }
    if (options.heard && options.startTime) {
        return Failure("--heard writes text, which has no times: leave out --start-time");
    }
    if (!options.follow.empty()) {
        if (options.heard || options.startTime) {
            return Failure(
                "--follow reads a text log: --heard and --start-time are for recordings");
        }
        if (!options.inputs.empty()) {
            return Failure("--follow takes one file and no other input");
        }
        if (options.follow == "-") {
            return Failure("--follow needs a file; standard input cannot be followed");
        }
        return options;
    }
    if (options.inputs.empty()) {
        options.inputs.push_back("-");
    }
    return options;
}

}  // namespace selvano::cli
