/*
 * Turns the program's argument words into CliOptions and builds its usage text. ParseArguments
 * hands copies of the words to getopt_long, lets Apply store each option's value with its own form
 * or range check, and has Misused turn getopt's refusals into messages; the words left over become
 * inputs. CheckTogether then enforces the rules between options, after which the inputs name the
 * sound device when listening, stay as written for --follow, or are wildcard-expanded with
 * standard input as the default. The first failure ends the parse as the Expected's error.
 * UsageText assembles the help from the same build switches that decide what the program can do.
 */
#include "cli/cli_options.h"

#include <getopt.h>

#include <charconv>
#include <optional>
#include <system_error>

#include "audio/recording_start_time.h"
#include "cli/wildcards.h"

namespace selvano::cli {

namespace {

#ifdef SELVANO_WITH_RECORDINGS
// The build switches become constants so UsageText can choose its text with ordinary ifs.
constexpr bool kHearsRecordings = true;
#else
constexpr bool kHearsRecordings = false;
#endif
#ifdef SELVANO_WITH_LISTENING
constexpr bool kListens = true;
#else
constexpr bool kListens = false;
#endif
#ifdef SELVANO_WITH_SHARING
constexpr bool kSharesFrames = true;
#else
constexpr bool kSharesFrames = false;
#endif

// Names match exactly, case included: "CSV" or "Json" give no format, and Apply reports them as
// unknown.
std::optional<OutputFormat> FormatNamed(const std::string& name) {
    if (name == "csv")
        return OutputFormat::Csv;
    if (name == "json")
        return OutputFormat::Json;
    if (name == "table")
        return OutputFormat::Table;
    return std::nullopt;
}

// Wraps a message as the error of an Expected, so each check can return it whatever the Expected
// holds on success.
Unexpected<std::string> Failure(std::string error) {
    return Unexpected(std::move(error));
}

// Only the one unambiguous form: a date, "T", a time of day and "Z".
std::optional<ReceptionTime> UtcTimeNamed(const std::string& text) {
    constexpr std::size_t kLength = 20;  // 2026-11-14T18:37:00Z
    // Only the shape is checked here, the length, the separators at their places and the closing
    // Z; whether the digits make a real time is left to ParseRecordingTime, whose empty answer is
    // passed on as no time.
    if (text.size() != kLength || text[10] != 'T' || text.back() != 'Z' || text[13] != ':') {
        return std::nullopt;
    }
    const auto time = ParseRecordingTime(text);
    if (!time) {
        return std::nullopt;
    }
    return ReceptionTime(*time);
}

// Long options without a short form answer with these, above every character.
enum LongOnly : int {
    // The values count up from kFollow, one per long-only entry of kLongOptions, which uses them
    // as its val; Apply and ValueNeeded switch on the same numbers.
    kFollow = 256,
    kScan,
    kShare,
    kHeard,
    kStartTime,
    kForce,
    kArchive,
    kListen,
    kListDevices,
    kPassesOnly,
    kTle,
    kMinElevation,
    kKeepAudio,
    kKeepAudioMegabytes,
    kKeepAudioDays,
};

// getopt_long reads this table up to its null entry; each long option with a short form returns
// that character, so --format and -f reach Apply the same way.
constexpr option kLongOptions[] = {
    {"format", required_argument, nullptr, 'f'},
    {"follow", required_argument, nullptr, kFollow},
    {"output", required_argument, nullptr, 'o'},
    {"force", no_argument, nullptr, kForce},
    {"scan", no_argument, nullptr, kScan},
    {"share", no_argument, nullptr, kShare},
    // The file only after "=": "--archive FILE" would take an input for the archive.
    {"archive", optional_argument, nullptr, kArchive},
    {"heard", no_argument, nullptr, kHeard},
    {"start-time", required_argument, nullptr, kStartTime},
    {"listen", no_argument, nullptr, kListen},
    {"list-devices", no_argument, nullptr, kListDevices},
    {"passes-only", no_argument, nullptr, kPassesOnly},
    {"tle", required_argument, nullptr, kTle},
    {"min-elevation", required_argument, nullptr, kMinElevation},
    {"keep-audio", required_argument, nullptr, kKeepAudio},
    {"keep-audio-mb", required_argument, nullptr, kKeepAudioMegabytes},
    {"keep-audio-days", required_argument, nullptr, kKeepAudioDays},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'v'},
    {nullptr, 0, nullptr, 0},
};
// The leading ":" has a missing value reported as ":", so the message is the program's own.
constexpr const char* kShortOptions = ":f:o:hv";

// What the option needs as its value, for the message when it has none.
std::string ValueNeeded(int option) {
    // Called only for a ':' refusal of an option that takes a value; every option whose value is
    // required has its own case, and the default answers any other.
    switch (option) {
        case 'f':
            return "a format: csv, table or json";
        case 'o':
            return "the file to write";
        case kFollow:
            return "the file to follow";
        case kStartTime:
            return "a time such as 2026-11-14T18:37:00Z";
        case kTle:
            return "the file of two-line element sets";
        case kMinElevation:
            return "degrees from -90 to 90";
        case kKeepAudio:
            return "the folder to keep the passes' audio in";
        case kKeepAudioMegabytes:
            return "a size in megabytes";
        case kKeepAudioDays:
            return "a number of days";
        default:
            return "a value";
    }
}

// The option's name as --help gives it: the long one.
std::string OptionName(int option) {
    // Takes the first named entry carrying this val, so 'f' gives --format; a character no entry
    // carries falls back to its short form, such as -x.
    for (const auto& known : kLongOptions) {
        if (known.name != nullptr && known.val == option) {
            return std::string("--") + known.name;
        }
    }
    return std::string("-") + static_cast<char>(option);
}

// Why getopt refused an option: found is '?' (unknown, or given a value it takes none) or
// ':' (its value is missing); option is the one it knew, 0 when none; word is the argument
// that held it.
std::string Misused(int found, int option, const char* word) {
    // MinGW-w64's getopt answers ':' also for a value given to an option that takes none.
    const auto takesNoValue = [option] {
        // Short options are found here too, since 'h' and 'v' share their val with --help and
        // --version; option 0, or one no entry carries, counts as taking a value.
        for (const auto& known : kLongOptions) {
            if (known.name != nullptr && known.val == option) {
                return known.has_arg == no_argument;
            }
        }
        return false;
    };
    // Example: -f as the last word is refused with ':' and optopt 'f', giving "option '--format'
    // needs a format: csv, table or json". A ':' for an option that takes no value falls through
    // to the message for that below.
    if (found == ':' && !takesNoValue()) {
        return "option '" + OptionName(option) + "' needs " + ValueNeeded(option);
    }
    const std::string_view written(word);
    // Option 0 is an unknown or ambiguous long option: its name is cut at any '=', and every table
    // entry whose name it starts is listed.
    if (option == 0) {
        const std::string name(written.substr(0, written.find('=')));
        std::string candidates;
        int count = 0;
        for (const auto& known : kLongOptions) {
            // Only a name longer than its two dashes is compared, because an empty remainder would
            // be a prefix of every entry.
            if (known.name != nullptr && name.size() > 2 &&
                std::string_view(known.name).starts_with(std::string_view(name).substr(2))) {
                candidates += (count++ == 0 ? "" : ", ") + OptionName(known.val);
            }
        }
        // Example: --keep starts keep-audio, keep-audio-mb and keep-audio-days, so count is 3 and
        // all three are offered; a name with one match or none is reported as unknown.
        if (count > 1) {
            return "option '" + name + "' is ambiguous: " + candidates + "?";
        }
        return "unknown option '" + name + "'";
    }
    // A '?' for a known option that was given a value, such as --help=yes, lands here.
    if (takesNoValue()) {
        return "option '" + OptionName(option) + "' takes no value";
    }
    // What remains is an unknown short option, such as -x, whose character getopt left in optopt.
    return std::string("unknown option '-") + static_cast<char>(option) + "'";
}

// A number the whole text is, finite and within [low, high].
std::optional<double> NumberIn(const std::string& text, double low, double high) {
    // from_chars takes no leading space or '+', and end must reach the text's end, so "45" passes
    // while " 45", "+45" and "45deg" do not.
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The range test is negated so that NaN, for which both comparisons are false, is refused too;
    // infinities lie outside every range passed here.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !(value >= low && value <= high)) {
        return std::nullopt;
    }
    return value;
}

// Stores one option's value in options, checking it where it has a form or range; flags only set
// their field, and a repeated option replaces the earlier value.
Expected<void, std::string> Apply(int option, const std::string& value, CliOptions& options) {
    switch (option) {
        case 'f': {
            const auto format = FormatNamed(value);
            if (!format) {
                return Failure("unknown format '" + value + "': choose csv, table or json");
            }
            options.format = *format;
            break;
        }
        case 'o':
            // An empty value is refused before the "-" mapping, because the empty string is how
            // options.output says standard output.
            if (value.empty()) {
                return Failure("option '--output' needs the file to write");
            }
            options.output = value == "-" ? std::string() : value;  // "-": standard output
            break;
        case kFollow:
            options.follow = value;
            break;
        case kForce:
            options.force = true;
            break;
        case kScan:
            options.scan = true;
            break;
        case kShare:
            options.share = true;
            break;
        case kArchive:
            // Reads optarg itself because value is empty both for a bare --archive and for
            // --archive=; a null optarg sets archive to an empty name, which still counts as
            // given, while the second form is refused.
            if (optarg != nullptr && *optarg == '\0') {
                return Failure("option '--archive=' needs a file after the '='");
            }
            options.archive = optarg != nullptr ? optarg : "";
            break;
        case kHeard:
            options.heard = true;
            break;
        case kStartTime:
            options.startTime = UtcTimeNamed(value);
            if (!options.startTime) {
                return Failure("start time '" + value +
                               "' is not a UTC time such as 2026-11-14T18:37:00Z");
            }
            break;
        case kListen:
            options.listen = true;
            break;
        case kListDevices:
            options.listDevices = true;
            break;
        case kPassesOnly:
            options.passesOnly = true;
            break;
        case kTle:
            if (value.empty()) {
                return Failure("option '--tle' needs the file of two-line element sets");
            }
            options.tleFile = value;
            break;
        case kMinElevation: {
            // Example: "-10" is stored as -10 degrees; "95" is out of range and "10deg" is not all
            // number, so both are refused.
            const auto degrees = NumberIn(value, -90, 90);
            if (!degrees) {
                return Failure("--min-elevation '" + value + "': give degrees from -90 to 90");
            }
            options.minElevationDeg = *degrees;
            break;
        }
        case kKeepAudio:
            if (value.empty()) {
                return Failure("option '--keep-audio' needs the folder to keep the audio in");
            }
            options.keepAudio = value;
            break;
        case kKeepAudioMegabytes:
            // Megabytes from 1 and days from 0.01, fractions allowed in both; an out-of-range
            // value leaves the field empty, and the failure then ends the parse.
            options.keepAudioMegabytes = NumberIn(value, 1, 1e9);
            if (!options.keepAudioMegabytes) {
                return Failure("--keep-audio-mb '" + value + "': give megabytes, 1 or more");
            }
            break;
        case kKeepAudioDays:
            options.keepAudioDays = NumberIn(value, 0.01, 1e5);
            if (!options.keepAudioDays) {
                return Failure("--keep-audio-days '" + value + "': give a number of days above 0");
            }
            break;
        case 'h':
            options.help = true;
            break;
        case 'v':
            options.version = true;
            break;
    }
    return {};
}

// The rules between options, once all are read.
Expected<void, std::string> CheckTogether(const CliOptions& options) {
    // Runs after every option is applied and before wildcards are expanded, so input counts here
    // are of the words as written; only the first rule broken is reported.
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
    // An explicit --min-elevation 0 equals the default, so it does not count as a pass option.
    const bool passOption = !options.tleFile.empty() || options.minElevationDeg != 0;
    const bool keepOption =
        !options.keepAudio.empty() || options.keepAudioMegabytes || options.keepAudioDays;
    // Listening and listing devices exclude each other and the file-reading options; the one word
    // allowed becomes the device in ParseArguments.
    if (options.listen || options.listDevices) {
        if (options.listen && options.listDevices) {
            return Failure("--list-devices names the inputs; --listen listens to one: give one");
        }
        if (!options.follow.empty() || options.heard || options.scan || options.startTime) {
            return Failure(
                "--listen hears a sound input: --follow, --heard, --scan and --start-time are "
                "for logs and recordings");
        }
        if (options.inputs.size() > 1) {
            return Failure("--listen takes one sound input (see --list-devices), not " +
                           std::to_string(options.inputs.size()));
        }
        if (options.listDevices && !options.inputs.empty()) {
            return Failure("--list-devices takes no input");
        }
    } else if (options.passesOnly) {
        // Since --passes-only needs --listen, the two checks below also tie --tle, --min-elevation
        // and --keep-audio to --listen.
        return Failure("--passes-only is for --listen: give --listen with it");
    }
    if (passOption && !options.passesOnly) {
        return Failure("--tle and --min-elevation choose the passes of --passes-only: give it too");
    }
    if (keepOption && !options.passesOnly) {
        return Failure("--keep-audio keeps the audio of each pass: give it with --passes-only");
    }
    if ((options.keepAudioMegabytes || options.keepAudioDays) && options.keepAudio.empty()) {
        return Failure("--keep-audio-mb and --keep-audio-days need --keep-audio FOLDER");
    }
    // output is empty both when --output is absent and for --output -, so --force with standard
    // output is refused too.
    if (options.force && options.output.empty()) {
        return Failure("--force lets --output replace a file: give --output FILE with it");
    }
    if (!options.follow.empty()) {
        if (options.heard || options.startTime) {
            return Failure(
                "--follow reads a text log: --heard and --start-time are for recordings");
        }
        if (!options.inputs.empty()) {
            return Failure("--follow takes one file and no other input");
        }
        // follow is kept as written, without the "-" mapping --output has, so standard input shows
        // up here as "-".
        if (options.follow == "-") {
            return Failure("--follow needs a file; standard input cannot be followed");
        }
    }
    return {};
}

}  // namespace

Expected<CliOptions, std::string> ParseArguments(const std::vector<std::string>& arguments) {
    // getopt reorders its argument vector: it gets copies, led by the program's name.
    std::vector<std::string> words{"selvano-cli"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // argv points into the buffers of words, so words must outlive the parse and not change size;
    // the closing null ends the vector as C expects, and argc leaves it out.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const int argc = static_cast<int>(words.size());

    CliOptions options;
    optind = 0;  // from the start, forgetting any earlier parse (glibc and MinGW-w64 alike)
    opterr = 0;  // the messages are the program's own
    for (int option;
         (option = getopt_long(argc, argv.data(), kShortOptions, kLongOptions, nullptr)) != -1;) {
        // '?' and ':' are getopt's refusals; the first one ends the parse with the message Misused
        // builds.
        if (option == '?' || option == ':') {
            // optind has moved past the word getopt just read, so the word before it is the one
            // that held the option.
            return Failure(Misused(option, optopt, argv[static_cast<std::size_t>(optind - 1)]));
        }
        if (const auto applied = Apply(option, optarg != nullptr ? optarg : "", options);
            !applied) {
            return Unexpected(applied.error());
        }
    }
    // getopt_long moves the words that are not options behind the options, so everything from
    // optind on is an input, in the order written.
    for (int i = optind; i < argc; ++i) {
        options.inputs.emplace_back(argv[static_cast<std::size_t>(i)]);
    }
    if (const auto together = CheckTogether(options); !together) {
        return Unexpected(together.error());
    }
    // A followed file needs no expansion and no standard-input default; CheckTogether already made
    // sure no other input was given.
    if (!options.follow.empty()) {
        return options;
    }
    // CheckTogether allows at most one word here, and it names the sound device instead of a file;
    // without one, device keeps its default.
    if (options.listen || options.listDevices) {
        if (!options.inputs.empty()) {
            options.device = options.inputs.front();
            options.inputs.clear();
        }
        return options;
    }
    // Expansion comes after the checks and only for files; when the list is empty after it, "-"
    // stands for standard input.
    options.inputs = ExpandWildcards(options.inputs);
    if (options.inputs.empty()) {
        options.inputs.push_back("-");
    }
    return options;
}

std::string UsageText() {
    // Every part of the help depends on what this build can do: the constants above choose with
    // ordinary ifs, and the archive, compression and wildcard notes are chosen by the
    // preprocessor.
    const std::string share = kSharesFrames ? " [--share]" : "";
    const std::string startTime = kHearsRecordings ? " [--start-time T]" : "";
    std::string text = "Usage: selvano-cli [--format csv|table|json] [--scan]" + share + startTime +
                       "\n"
                       "                   [--output FILE [--force]] [FILE ...]\n";
    if (kHearsRecordings) {
        text += "       selvano-cli --heard [--output FILE [--force]] FILE ...\n";
    }
    text += "       selvano-cli [--format csv|table|json] [--scan]" + share +
            " [--output FILE [--force]]\n"
            "                   --follow FILE\n";
    if (kListens) {
        text += "       selvano-cli [--format csv|table|json]" + share +
                " [--output FILE [--force]]\n"
                "                   --listen [--passes-only [--tle FILE] [--min-elevation DEG]\n"
                "                   [--keep-audio DIR [--keep-audio-mb N] [--keep-audio-days N]]]\n"
                "                   [DEVICE]\n"
                "       selvano-cli --list-devices\n";
    }
    text += "       selvano-cli passes ...   (see selvano-cli passes --help)\n";
#ifdef SELVANO_WITH_ARCHIVE
    text += "       selvano-cli history|import ...   (see selvano-cli history --help)\n";
#endif
    text += kHearsRecordings
                ? "Decodes the frame lines of SELVANO-II CW beacon logs and recordings.\n"
                : "Decodes the frame lines of SELVANO-II CW beacon logs.\n";
    text +=
        "\n"
        "With no FILE, or when FILE is -, reads standard input, always as text.\n";
#if defined(SELVANO_WITH_ZLIB) && defined(SELVANO_WITH_LZMA)
    text += "A log compressed with gzip or xz is unpacked as it is read.\n";
#elif defined(SELVANO_WITH_ZLIB)
    text += "A log compressed with gzip is unpacked as it is read.\n";
#elif defined(SELVANO_WITH_LZMA)
    text += "A log compressed with xz is unpacked as it is read.\n";
#endif
    if (kHearsRecordings) {
        text +=
            "A FILE that libsndfile reads as audio (WAV, FLAC, Ogg, MP3, ...; also through a\n"
            "FIFO or <(...)) is heard by the CW receiver.\n";
    }
#ifdef _WIN32
    text += "A FILE with * or ? stands for every file that matches it.\n";
#endif
    text +=
        "\n"
        "  -f, --format FORMAT  csv (default): a header row, then one row per frame\n"
        "                       json: one JSON object per line and frame\n"
        "                       table: aligned columns with units, as the window shows them\n"
        "  -o, --output FILE    write to FILE, a new file, instead of standard output\n"
        "      --force          let --output replace a file that is there already\n"
        "      --follow FILE    decode FILE, then keep decoding the lines appended to it\n"
        "                       until interrupted (Ctrl+C), like tail -F: a log rotated\n"
        "                       away is read to its end, then its successor\n"
        "      --scan           find frames inside running text: after a time stamp such\n"
        "                       as RX (2026-11-14 18:37Z): and several on one line, and\n"
        "                       frames broken up by spaces, line ends or glued noise\n";
    if (kSharesFrames) {
        text +=
            "      --share          send each frame with a reception time to the servers of\n"
            "                       your conf.ini (SHARE_URL, CALLSIGN, ...); frames wait in\n"
            "                       a queue on disk until a server takes them\n";
    }
#ifdef SELVANO_WITH_ARCHIVE
    text +=
        "      --archive[=A]    also store each frame with a reception time in the\n"
        "                       station's archive (A, or archive.sqlite in your data\n"
        "                       folder), once however often it is received\n";
#endif
    if (kHearsRecordings) {
        text +=
            "      --heard          write the text heard in recordings, a line per line the\n"
            "                       receiver decoded, instead of frames\n"
            "      --start-time T   when the recordings started, in UTC, as\n"
            "                       2026-11-14T18:37:00Z, for the received_utc column;\n"
            "                       otherwise a start time in a recording's metadata is used\n";
    }
    if (kListens) {
        text +=
            "      --listen         hear a sound input (DEVICE, or the default one) and write\n"
            "                       each frame as it is heard, until SIGTERM or Ctrl+C; an\n"
            "                       input that goes away is waited for\n"
            "      --list-devices   name the sound inputs --listen can hear\n"
            "      --passes-only    listen only while the satellite is above the minimum\n"
            "                       elevation (LATITUDE, LONGITUDE, ALTITUDE and TLE_FILE in\n"
            "                       your conf.ini); each frame gets its pass and the\n"
            "                       satellite's azimuth and elevation\n"
            "      --tle FILE       the element sets for --passes-only (default: TLE_FILE)\n"
            "      --min-elevation DEG  the elevation a pass starts above (default 0)\n"
            "      --keep-audio DIR keep each pass's audio in DIR as FLAC, named by its start\n"
            "      --keep-audio-mb N, --keep-audio-days N\n"
            "                       remove the oldest kept passes past N MB, or N days old\n";
    } else {
        // Listening gets a line of its own when it is missing, while a build without sharing just
        // leaves --share out of the help.
        text += "(Listening to a sound input is not built into this program.)\n";
    }
    text +=
        "  -h, --help           show this help and exit\n"
        "  -v, --version        show the version and exit\n"
        "\n"
        "A field that cannot be decoded is left empty (csv, table) or null (json);\n";
    text += kHearsRecordings
                ? "so are recording_time_s, received_utc and lowest_confidence where unknown.\n"
                : "so are recording_time_s, received_utc and lowest_confidence where unknown\n"
                  "(this build reads no recordings).\n";
    text +=
        "Exit status: 0 when every input was read, 1 when one could not be read or the\n"
        "output could not be written, 2 on a usage error.\n";
    return text;
}

}  // namespace selvano::cli
