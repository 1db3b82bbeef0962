/*
 * Runs the "history" and "import" subcommands against the station's frame archive.
 * RunArchiveCommand parses the arguments, with the history flag deciding which options are
 * accepted, prints the usage on help, resolves and opens the archive, then hands the store to
 * History or Import. History writes one row per frame as ReadDecodedFrames delivers them or, with
 * --passes, one row per pass once every frame has gone through PassSummaries. Import reads each
 * file whole, scans a log through a FrameArchiving-wrapped LogDecoder that writes nothing, and
 * stores a recognised export in batches. Messages go to stderr; the status is 0, 1 on failure, or
 * 2 on a usage error.
 */
#include "cli/archive_commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "archive/archive_file.h"
#include "archive/channel_series.h"
#include "archive/frame_import.h"
#include "archive/frame_passes.h"
#include "cli/frame_archiving.h"
#include "cli/history_rows.h"
#include "cli/opened_input.h"
#include "cli/output_error.h"
#include "cli/stream_decode.h"
#include "decoder/frame_format.h"

namespace selvano::cli {

// Written to stdout on -h or --help for either command.
const char* const kArchiveUsage =
    "Usage: selvano-cli history [--archive=FILE] [--channel KEY]... [--since T]\n"
    "                   [--until T] [--station CALL] [--passes] [--format csv|table|json]\n"
    "       selvano-cli import [--archive=FILE] [--station CALL] FILE...\n"
    "The station's archive of received frames (selvano-cli --archive fills it).\n"
    "\n"
    "history writes the archived frames in time order, one row per frame:\n"
    "  received_utc, station, pass, raw and the channels' values.\n"
    "      --archive=FILE   the archive to read instead of the one in your data folder\n"
    "      --channel KEY    only this channel (repeatable): battery_voltage_v,\n"
    "                       battery_temp_c, ... as the CSV header names them;\n"
    "                       the beginning of a key is enough when only one has it\n"
    "      --since T        frames received at or after T (2026-11-14T18:37:00Z, or a\n"
    "      --until T        date: 2026-11-14) or at or before it (a date: its end)\n"
    "      --station CALL   only the frames of this station (your CALLSIGN, or a\n"
    "                       SatNOGS observer)\n"
    "      --passes         one row per pass instead (frames less than 20 minutes\n"
    "                       apart): start, end, frames and each channel's lowest,\n"
    "                       highest and mean value\n"
    "  -f, --format FORMAT  csv (default), json (JSON Lines) or table\n"
    "\n"
    "import stores the frames of each FILE: a SatNOGS DB telemetry export (JSON or\n"
    "CSV), the CSV or JSON output of selvano-cli, or a time-stamped log (read as\n"
    "--scan reads it). A frame the archive holds already is not stored twice.\n"
    "      --station CALL   the station of SatNOGS rows that name no observer\n"
    "                       (default satnogs)\n";

namespace {

// Also passed to FrameArchiving as its way of reporting.
void Complain(const std::string& what) {
    std::fprintf(stderr, "selvano-cli: %s\n", what.c_str());
}

// Status 2 keeps a mistake in the command line apart from a failure while running, which returns
// 1.
int UsageError(const std::string& command, const std::string& what) {
    Complain(what);
    std::fprintf(stderr, "Try 'selvano-cli %s --help' for more information.\n", command.c_str());
    return 2;
}

// Filled by ParseArchiveArguments; files is filled only for import, and channels holds indexes
// into ChannelKeys().
struct ArchiveOptions {
    std::string archive;  // empty: the user's
    std::vector<int> channels;
    FrameQuery query;
    bool passes = false;
    OutputFormat format = OutputFormat::Csv;
    std::optional<std::string> station;
    std::vector<std::string> files;
    bool help = false;
};

// A time as --since and --until take it; a date alone is its first or last millisecond.
std::optional<ReceptionTime> TimeNamed(const std::string& text, bool endOfDay) {
    // A 10-character text is taken as a bare date; with endOfDay, "2026-11-14" becomes
    // 2026-11-14T23:59:59.999Z, so --until takes in the whole day. Any other length goes to
    // ParseExportTime unchanged.
    if (text.size() == 10) {
        const auto start = ParseExportTime(text + "T00:00:00Z");
        if (start && endOfDay) {
            return *start + std::chrono::days(1) - std::chrono::milliseconds(1);
        }
        return start;
    }
    return ParseExportTime(text);
}

// An exact key is returned as soon as the loop reaches it; a prefix is accepted only if no second
// key shares it before that. With keys battery_voltage_v and battery_temp_c, "battery" is
// ambiguous while "battery_t" picks the second. An empty name is a prefix of every key.
std::optional<int> ChannelNamed(const std::string& name, std::string& error) {
    const auto& keys = ChannelKeys();
    std::optional<int> found;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == name) {
            return static_cast<int>(i);
        }
        if (keys[i].starts_with(name)) {
            if (found) {
                error = "channel '" + name + "' names more than one: be more precise";
                return std::nullopt;
            }
            found = static_cast<int>(i);
        }
    }
    // A name no key starts with gets the full list of keys in its message, in ChannelKeys() order.
    if (!found) {
        error = "no channel is called '" + name + "'; the channels are:";
        for (const std::string& key : keys) {
            error += " " + key;
        }
    }
    return found;
}

// The value of --name=value or --name value at arguments[i].
std::optional<std::string> ValueOf(const std::vector<std::string>& arguments, std::size_t& i,
                                   std::string_view name) {
    // The caller has already matched the name through Named, so the character after it is either
    // '=' or the end. "--station=X" gives X; "--station X" gives X and advances i, so the caller's
    // loop skips the value; a bare option as the last argument gives nothing.
    const std::string& argument = arguments[i];
    if (argument.size() > name.size() && argument[name.size()] == '=') {
        return argument.substr(name.size() + 1);
    }
    if (argument.size() == name.size() && i + 1 < arguments.size()) {
        return arguments[++i];
    }
    return std::nullopt;
}

// The '=' check keeps an option such as "--stationx" from matching "--station".
bool Named(const std::string& argument, std::string_view name) {
    return argument == name || (argument.starts_with(name) && argument.size() > name.size() &&
                                argument[name.size()] == '=');
}

Expected<ArchiveOptions, std::string> ParseArchiveArguments(
    const std::vector<std::string>& arguments, bool history) {
    ArchiveOptions options;
    // Starts at 1 because arguments[0] is the command name.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Captures i by reference, so when ValueOf consumes the next argument the loop moves past
        // it.
        const auto value = [&](std::string_view name) -> Expected<std::string, std::string> {
            const auto text = ValueOf(arguments, i, name);
            if (!text) {
                return Unexpected<std::string>("option '" + std::string(name) + "' needs a value");
            }
            return *text;
        };
        if (argument == "-h" || argument == "--help") {
            options.help = true;
        } else if (argument == "--archive") {
            return Unexpected<std::string>(
                "name the archive as --archive=FILE (without FILE: leave the option out)");
        } else if (argument.starts_with("--archive=")) {
            // 10 is the length of "--archive="; "--archive=" with nothing after it leaves archive
            // empty.
            options.archive = argument.substr(10);
        } else if (Named(argument, "--station")) {
            auto station = value("--station");
            if (!station) {
                return Unexpected<std::string>(station.error());
            }
            options.station = *station;
        } else if (history && (Named(argument, "--format") || argument == "-f")) {
            auto name = value(argument == "-f" ? "-f" : "--format");
            if (!name) {
                return Unexpected<std::string>(name.error());
            }
            if (*name == "csv") {
                options.format = OutputFormat::Csv;
            } else if (*name == "json") {
                options.format = OutputFormat::Json;
            } else if (*name == "table") {
                options.format = OutputFormat::Table;
            } else {
                return Unexpected<std::string>("unknown format '" + *name +
                                               "': choose csv, table or json");
            }
        } else if (history && Named(argument, "--channel")) {
            auto name = value("--channel");
            if (!name) {
                return Unexpected<std::string>(name.error());
            }
            std::string error;
            const auto channel = ChannelNamed(*name, error);
            if (!channel) {
                return Unexpected<std::string>(error);
            }
            options.channels.push_back(*channel);
        } else if (history && (Named(argument, "--since") || Named(argument, "--until"))) {
            // The option name alone picks both the field to set and whether a bare date means the
            // end of its day.
            const bool until = argument.starts_with("--until");
            auto text = value(until ? "--until" : "--since");
            if (!text) {
                return Unexpected<std::string>(text.error());
            }
            const auto time = TimeNamed(*text, until);
            if (!time) {
                return Unexpected<std::string>("'" + *text +
                                               "' is not a UTC time such as 2026-11-14T18:37:00Z "
                                               "or a date such as 2026-11-14");
            }
            (until ? options.query.until : options.query.since) = time;
        } else if (history && argument == "--passes") {
            options.passes = true;
        } else if (!history && (argument.empty() || argument[0] != '-' || argument == "-")) {
            options.files.push_back(argument);
        } else {
            return Unexpected<std::string>("unknown option '" + argument + "' of " + arguments[0]);
        }
    }
    // Without --channel every channel is shown in index order; a repeated --channel is kept as
    // given, repeating its column.
    if (options.channels.empty()) {
        for (int channel = 0; channel < kChannelCount; ++channel) {
            options.channels.push_back(channel);
        }
    }
    // The station filters the query only for history; for import it names the default station of
    // SatNOGS rows.
    if (history) {
        options.query.station = options.station;
    } else if (options.files.empty() && !options.help) {
        return Unexpected<std::string>("import needs the files to import");
    }
    return options;
}

// ms counts milliseconds since the Unix epoch.
std::string UtcText(std::int64_t ms) {
    return FormatReceptionTime(ReceptionTime(std::chrono::milliseconds(ms)));
}

int History(const ArchiveOptions& options, FrameStore& store) {
    OutputBuffer out(stdout);
    auto rows = MakeHistoryRows(options.format, out);
    std::vector<HistoryColumn> columns;
    // Each chosen channel adds three columns in the order lowest, highest, mean, matching how the
    // cells are pushed further down.
    if (options.passes) {
        columns = {{"pass", true}, {"start_utc", false}, {"end_utc", false}, {"frames", true}};
        for (const int channel : options.channels) {
            const std::string& key = ChannelKeys()[static_cast<std::size_t>(channel)];
            for (const char* part : {"_lowest", "_highest", "_mean"}) {
                columns.push_back({key + part, true});
            }
        }
    } else {
        // The header order here must match the order of the cells pushed for each frame below.
        columns = {{"received_utc", false}, {"station", false}, {"pass", true}, {"raw", false}};
        for (const int channel : options.channels) {
            columns.push_back({ChannelKeys()[static_cast<std::size_t>(channel)], true});
        }
        columns.push_back({std::string(kLowestConfidenceKey), true});
    }
    rows->Begin(columns);
    PassSummaries passes;
    std::vector<std::optional<std::string>> cells;
    const auto read = ReadDecodedFrames(
        store, options.query,
        [&](const StoredFrameView& frame, const FrameRecord& record, SlotMask written) {
            // Every frame goes through passes.Add, even without --passes, because its result
            // numbers the pass in each frame's row.
            const std::uint64_t pass = passes.Add(frame.receivedMs, record, written);
            if (options.passes) {
                return;
            }
            // cells is cleared and refilled for each row, one value per column, in the order of
            // columns.
            cells.clear();
            cells.push_back(UtcText(frame.receivedMs));
            cells.emplace_back(frame.station);
            cells.push_back(std::to_string(pass));
            cells.emplace_back(frame.line);
            for (const int channel : options.channels) {
                const auto slot = static_cast<std::size_t>(channel);
                // A channel the frame did not write gives an empty cell rather than a number.
                cells.push_back(written.test(slot)
                                    ? std::optional(rows->Number(channel, record.Value[slot]))
                                    : std::nullopt);
            }
            cells.push_back(frame.lowestConfidence
                                ? std::optional(rows->Number(-1, *frame.lowestConfidence))
                                : std::nullopt);
            rows->Row(cells);
        });
    // Rows written before the failure are flushed first, so they are not lost behind the error
    // message.
    if (!read) {
        out.Flush();
        Complain(read.error());
        return 1;
    }
    if (options.passes) {
        // Passes are numbered from 1 in the order PassSummaries holds them.
        std::uint64_t number = 0;
        for (const PassSummary& pass : passes.Passes()) {
            cells.clear();
            cells.push_back(std::to_string(++number));
            cells.push_back(UtcText(pass.startMs));
            cells.push_back(UtcText(pass.endMs));
            cells.push_back(std::to_string(pass.frames));
            for (const int channel : options.channels) {
                const ChannelSummary& summary = pass.channels[static_cast<std::size_t>(channel)];
                // A channel with no values in the pass fills its three columns with empty cells,
                // keeping the later columns aligned.
                if (summary.values == 0) {
                    cells.insert(cells.end(), 3, std::nullopt);
                    continue;
                }
                cells.push_back(rows->Number(channel, summary.lowest));
                cells.push_back(rows->Number(channel, summary.highest));
                cells.push_back(rows->Number(-1, summary.Mean()));
            }
            rows->Row(cells);
        }
    }
    rows->End();
    // errno is cleared so that the message names an error from the flush and not a leftover one.
    errno = 0;
    if (!out.Flush()) {
        Complain(CannotWriteOutput(errno));
        return 1;
    }
    return 0;
}

// Frames stored at once in an import: large transactions are what makes it fast, and
// a batch that fails leaves the archive as it was before it.
constexpr std::size_t kImportBatch = 50000;

// Reads in binary mode, so the bytes reach ExportFormatOf unchanged; on failure the errno of the
// open or the read is put in error.
std::optional<std::string> WholeFile(const std::string& name, int& error) {
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        error = errno;
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = errno;
        return std::nullopt;
    }
    return std::move(text).str();
}

// A writer that writes nothing: an import archives the frames of a log without output.
class NoOutput : public FrameWriter {
  public:
    void Begin(std::string&) override {}
    void AppendHead(std::string&, std::string_view, std::uint64_t, std::uint64_t,
                    std::string_view) override {}
    void AppendField(std::string&, const FrameField&, std::optional<double>, bool) override {}
    void AppendTail(std::string&, const DecodedFrame&) override {}
};

// A file that fails sets the status to 1, but the remaining files are still imported.
int Import(const ArchiveOptions& options, const ArchivePlace& place, FrameStore& store) {
    int status = 0;
    // Frames of a log are credited to the station's own call sign; SatNOGS rows without an
    // observer get --station, or "satnogs".
    ImportStations stations{place.callSign, options.station.value_or("satnogs")};
    for (const std::string& name : options.files) {
        int error = 0;
        const auto text = WholeFile(name, error);
        if (!text) {
            Complain("cannot read '" + name + "': " + std::strerror(error));
            status = 1;
            continue;
        }
        std::error_code pathError;
        const FrameSource source{FrameSourceKind::Import,
                                 std::filesystem::absolute(name, pathError).string()};
        const auto format = ExportFormatOf(*text);
        // No known export format: the file is treated as a log and read again through OpenedInput
        // rather than from text.
        if (!format) {
            // A log: its frames are found and dated as --scan finds them.
            FrameArchiving archiving(store, place.callSign, false, Complain);
            NoOutput nothing;
            // Frames the decoder finds pass through the archiving wrapper into the store, while
            // NoOutput discards the text.
            const auto writer = archiving.Wrap(nothing);
            OutputBuffer out;
            LogDecoder decoder(*writer, out);
            int openError = 0;
            const std::unique_ptr<OpenedInput> input = OpenedInput::Open(name, openError);
            // When the file cannot be opened, a TextRead carrying the error stands in for the
            // scan, so the summary and the read error are still reported.
            const TextRead read =
                input == nullptr ? TextRead{.error = openError, .reason = std::strerror(openError)}
                                 : ScanStream(input->Bytes(), name, decoder);
            std::string summary;
            // Finish runs even after a read failure, and its summary is reported before the read
            // error.
            const bool stored = archiving.Finish(summary);
            Complain("'" + name + "' (a log, " + std::to_string(decoder.FrameCount()) +
                     " frames): " + summary);
            if (read.error != 0) {
                Complain("cannot read '" + name + "': " + read.reason);
            }
            if (!stored || read.error != 0) {
                status = 1;
            }
            continue;
        }
        const auto imported = ImportFrames(*text, *format, source, stations);
        // An export that does not parse is rejected whole, before anything reaches the store.
        if (!imported) {
            Complain("'" + name + "' is not valid " + std::string(ExportFormatName(*format)) +
                     ": nothing of it was archived");
            status = 1;
            continue;
        }
        StoreCount count;
        const std::span<const ArchivedFrame> frames = imported->frames;
        std::string failure;
        // Batches of kImportBatch frames: 120000 frames are stored as 50000, 50000 and 20000. The
        // first failing batch stops the loop, and earlier batches stay stored.
        for (std::size_t at = 0; at < frames.size() && failure.empty(); at += kImportBatch) {
            const auto stored =
                store.Store(frames.subspan(at, std::min(kImportBatch, frames.size() - at)));
            if (!stored) {
                failure = stored.error();
                break;
            }
            count.added += stored->added;
            count.alreadyHad += stored->alreadyHad;
            count.waiting += stored->waiting;
            // Only the reason from the last batch that left frames waiting is kept.
            if (stored->waiting > 0) {
                count.waitingBecause = stored->waitingBecause;
            }
        }
        std::string summary = "'" + name + "' (" + std::string(ExportFormatName(*format)) + ", " +
                              std::to_string(frames.size()) + " frames): archived " +
                              std::to_string(count.added) + " new frames";
        if (count.alreadyHad > 0) {
            summary += " (" + std::to_string(count.alreadyHad) + " more were there already)";
        }
        if (count.waiting > 0) {
            summary += "; " + std::to_string(count.waiting) +
                       " frames wait on this machine for the archive server, and are sent when "
                       "it answers (" +
                       count.waitingBecause + ")";
        }
        if (imported->skipped > 0) {
            summary += "; " + std::to_string(imported->skipped) +
                       " rows held no frame line with a time and were left out (the first: row " +
                       std::to_string(imported->firstSkippedRow) + ")";
        }
        if (!failure.empty()) {
            // Frames not counted by any batch are reported as not archived: with 120000 frames and
            // the third batch failing after 100000 were counted, 20000 are reported. The
            // comparison keeps the subtraction from wrapping below zero.
            const std::uint64_t done = count.added + count.alreadyHad + count.waiting;
            summary += "; " + std::to_string(frames.size() > done ? frames.size() - done : 0) +
                       " frames could NOT be archived: " + failure;
            status = 1;
        }
        Complain(summary);
    }
    return status;
}

}  // namespace

// Only the first argument is checked; the rest is left to RunArchiveCommand.
bool IsArchiveCommand(const std::vector<std::string>& arguments) {
    return !arguments.empty() && (arguments[0] == "history" || arguments[0] == "import");
}

int RunArchiveCommand(const std::vector<std::string>& arguments) {
    // arguments must not be empty, as IsArchiveCommand ensures.
    const bool history = arguments[0] == "history";
    const auto options = ParseArchiveArguments(arguments, history);
    if (!options) {
        return UsageError(arguments[0], options.error());
    }
    if (options->help) {
        std::fputs(kArchiveUsage, stdout);
        // Printing the help fails with status 1 if stdout cannot be flushed.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    const auto place = ArchivePlaceFor(options->archive);
    if (!place) {
        Complain(place.error());
        return 1;
    }
    // history on a local archive (no server) refuses a missing file with a hint rather than
    // opening it; import goes on to open it.
    if (history && place->server.empty() && !std::filesystem::exists(place->file)) {
        Complain("there is no archive at '" + place->file.string() +
                 "' yet: selvano-cli --archive or import fills it");
        return 1;
    }
    auto store = OpenArchivePlace(*place);
    if (!store) {
        Complain(store.error());
        return 1;
    }
    return history ? History(*options, **store) : Import(*options, *place, **store);
}

}  // namespace selvano::cli
