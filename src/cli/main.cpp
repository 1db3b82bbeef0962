// selvano-cli: decodes SELVANO-II beacon logs to CSV, JSON Lines or a table.
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <chrono>
#include <span>
#include <thread>

#include "cli/chunked_decode.h"
#include "cli/cli_options.h"
#include "cli/console.h"
#include "cli/log_follow.h"
#include "cli/opened_input.h"
#include "cli/output_error.h"
#include "cli/output_file.h"
#include "cli/passes_command.h"
#include "cli/stream_decode.h"
#include "cli/unpacked_source.h"
#include "settings/user_folders.h"
#ifdef SELVANO_WITH_RECORDINGS
#include "cli/recording_decode.h"
#endif
#ifdef SELVANO_WITH_LISTENING
#include "cli/station_run.h"
#endif
#ifdef SELVANO_WITH_SHARING
#include "cli/frame_sharing.h"
#endif
#ifdef SELVANO_WITH_ARCHIVE
#include "archive/archive_file.h"
#include "archive/waiting_frames.h"
#include "cli/archive_commands.h"
#include "cli/frame_archiving.h"
#endif

namespace {

// The prefix of every message that Complain writes to standard error.
constexpr const char* kProgram = "selvano-cli";

void Complain(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", kProgram, what.c_str());
}

// The message for an input that cannot be opened or read, with the system's text for the error
// number.
std::string CannotRead(const std::string& name, int error) {
    return "cannot read '" + name + "': " + std::strerror(error);
}

// Set by Ctrl+C while a followed log is shared, so that the run ends with its summary.
volatile std::sig_atomic_t interrupted = 0;

// Only sets the flag; the code that checks interrupted does the work of ending the run.
extern "C" void NoteInterrupt(int) {
    interrupted = 1;
}

#ifdef SELVANO_WITH_LISTENING
// SIGTERM (systemd stopping the station) and SIGINT end a listening run after what was
// heard is decoded, written, archived and queued. Not restarted: a wait ends at once.
void EndOnTerminate() {
#ifdef _WIN32
    std::signal(SIGINT, &NoteInterrupt);
    std::signal(SIGTERM, &NoteInterrupt);
#else
    // The value-initialised struct leaves sa_flags at zero, and the empty mask blocks no other
    // signal while the handler runs.
    struct sigaction action {};
    action.sa_handler = &NoteInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#endif
}
#endif

// "selvano-cli passes ...": the satellite's passes over the station. The arguments are
// those after the program's name, "passes" first.
int RunPasses(const std::vector<std::string>& arguments) {
    using namespace selvano;
    // The current time in seconds since the epoch, as a double, is handed to the passes command
    // along with the settings file.
    const auto now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch());
    const auto result =
        cli::RunPassesCommand(std::span(arguments).subspan(1), {UserSettingsFile(), now.count()});
    // Messages go to standard error whatever the outcome; only the write of the output is checked
    // for failure.
    std::fputs(result.messages.c_str(), stderr);
    errno = 0;
    // errno is cleared first, so a failed fputs or fflush reports its own error number.
    if (std::fputs(result.output.c_str(), stdout) == EOF || std::fflush(stdout) != 0) {
        Complain(cli::CannotWriteOutput(errno));
        return 1;
    }
    return result.status;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace selvano;
    using namespace selvano::cli;

    // Streams and console are set up before any argument is read or any output is written.
    UseBinaryStandardStreams();
    UseUtf8Console();
    const std::vector<std::string> arguments = Utf8Arguments(argc, argv);
    // "passes" and archive commands are recognised before ParseArguments, so each keeps its own
    // argument syntax.
    if (!arguments.empty() && arguments.front() == "passes") {
        return RunPasses(arguments);
    }
#ifdef SELVANO_WITH_ARCHIVE
    if (IsArchiveCommand(arguments)) {
        return RunArchiveCommand(arguments);
    }
#endif
    const auto parsed = ParseArguments(arguments);
    if (!parsed) {
        Complain(parsed.error());
        std::fprintf(stderr, "Try '%s --help' for more information.\n", kProgram);
        // Status 2 marks a command line that this program cannot run; 1 marks a failed read or
        // write.
        return 2;
    }
    const CliOptions& options = *parsed;
    // With both flags given, help is written and version is not.
    if (options.help || options.version) {
        if (options.help) {
            std::fputs(UsageText().c_str(), stdout);
        } else {
            std::printf("%s %s\n", kProgram, SELVANO_VERSION);
        }
        errno = 0;
        // fflush and ferror catch a write failure that fputs or printf left unreported.
        if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
            Complain(CannotWriteOutput(errno));
            return 1;
        }
        return 0;
    }

    // Listing sound inputs returns before any output file is opened or any header is written.
    if (options.listDevices) {
#ifdef SELVANO_WITH_LISTENING
        return ListSoundInputs(Complain);
#else
        Complain("listening is not built into this program: it has no sound inputs");
        return 2;
#endif
    }
#ifndef SELVANO_WITH_LISTENING
    if (options.listen) {
        Complain(
            "listening is not built into this program: decode a recording of the pass instead");
        return 2;
    }
#endif

    std::optional<OutputFile> outputFile;
    // OutputFile::Open is given force and the names that will be read: the followed file when
    // following, otherwise the inputs.
    if (!options.output.empty()) {
        auto opened =
            OutputFile::Open(options.output, options.force,
                             options.follow.empty() ? options.inputs : std::vector{options.follow});
        if (!opened) {
            Complain(opened.error());
            return 1;
        }
        outputFile.emplace(std::move(*opened));
    }
    OutputBuffer out(outputFile ? outputFile->Stream() : stdout);
    // The writer is given the device name when listening, the followed path when following, or
    // else the inputs. passesOnly adds the sky columns.
    const auto writer = MakeFrameWriter(
        options.format,
        options.listen           ? std::vector{options.device}
        : options.follow.empty() ? options.inputs
                                 : std::vector{options.follow},
        options.passesOnly ? FrameColumns::ReceptionAndSky : FrameColumns::Reception);
    // With heard, no header is written: that output is what the recordings hold, not frames.
    if (!options.heard) {
        writer->Begin(out.Text());
    }
    // The decoder writes through sharing and archiving when they are asked for.
    FrameWriter* sink = writer.get();
#ifdef SELVANO_WITH_SHARING
    std::optional<FrameSharing> sharing;
    std::unique_ptr<FrameWriter> sharingWriter;
    if (options.share) {
        const auto places = UserSharingPlaces();
        // A failure to find the sharing places is carried into the same Expected as a settings
        // error, so one check covers both.
        const auto settings =
            places ? SharingSettingsFrom(places->settingsFile)
                   : Expected<ShareSettings, std::string>(Unexpected<std::string>(places.error()));
        if (!settings) {
            Complain(settings.error());
            return 2;
        }
        sharing.emplace(*settings, places->queueFolder, SELVANO_VERSION);
        sharingWriter = sharing->Wrap(*writer);
        sink = sharingWriter.get();
    }
#else
    if (options.share) {
        Complain("this build of selvano-cli cannot share frames (it was built without libcurl)");
        return 2;
    }
#endif
#ifdef SELVANO_WITH_ARCHIVE
    std::unique_ptr<FrameStore> archive;
    std::optional<FrameArchiving> archiving;
    std::unique_ptr<FrameWriter> archivingWriter;
    if (options.archive) {
        const auto place = ArchivePlaceFor(*options.archive);
        auto store = place ? OpenArchivePlace(*place)
                           : Expected<std::unique_ptr<FrameStore>, std::string>(
                                 Unexpected<std::string>(place.error()));
        if (!store) {
            Complain(store.error());
            return 2;
        }
        archive = std::move(*store);
        // With no server the archive is a local file. Frames that earlier runs left waiting are
        // stored first, and frames this run cannot store are kept in the waiting folder.
        if (place->server.empty()) {
            // Frames that an earlier run (this program's or the window's) could not store.
            std::string earlier;
            StoreEarlierWaitingFrames(*archive, place->file, earlier);
            if (!earlier.empty()) {
                Complain(earlier);
            }
        }
        archiving.emplace(*archive, place->callSign, !options.follow.empty() || options.listen,
                          Complain);
        if (place->server.empty()) {
            archiving->KeepUnstoredIn(WaitingFramesFolder(place->file));
        }
        archivingWriter = archiving->Wrap(*sink);
        sink = archivingWriter.get();
    }
#else
    if (options.archive) {
        Complain("this build of selvano-cli cannot archive frames (it was built without SQLite)");
        return 2;
    }
#endif
    LogDecoder decoder(*sink, out);
    // Says how archiving and sharing went, after the frames; a frame that could not be
    // stored or queued fails the run.
    const auto finish = [&](int status) {
#ifdef SELVANO_WITH_ARCHIVE
        if (archiving) {
            out.Flush();
            std::string summary;
            if (!archiving->Finish(summary)) {
                status = 1;
            }
            Complain(summary);
        }
#endif
#ifdef SELVANO_WITH_SHARING
        if (sharing) {
            out.Flush();
            Complain(sharing->Finish());
            // Sharing's summary comes after archiving's, and its fault overrides the status; a
            // status already set to 1 by archiving stays 1.
            return sharing->Faulty() ? 1 : status;
        }
#endif
        return status;
    };

#ifdef SELVANO_WITH_LISTENING
    if (options.listen) {
        EndOnTerminate();
#ifdef SELVANO_WITH_SHARING
        if (sharing) {
            sharing->SendInBackground(std::chrono::seconds(5));
        }
#endif
        ListeningHooks hooks;
        hooks.tell = Complain;
        // Listening polls this to stop once SIGINT or SIGTERM has set the flag.
        hooks.stopRequested = [] { return interrupted != 0; };
        bool outputFailed = false;
        // Runs after each read. It flushes the frames, complains about a failed write only once,
        // and queues newly shared frames.
        hooks.afterRead = [&] {
            errno = 0;
            if (!out.Flush() && !outputFailed) {
                Complain(CannotWriteOutput(errno));
                outputFailed = true;
            }
#ifdef SELVANO_WITH_SHARING
            if (sharing) {
                sharing->QueuePending();
            }
#endif
        };
        int status = RunListening(options, decoder, hooks);
        errno = 0;
        // A final flush failure, a close failure, or any earlier write failure makes the listening
        // run fail.
        if (!out.Flush() || (outputFile && !outputFile->Close()) || outputFailed) {
            Complain(CannotWriteOutput(errno));
            status = 1;
        }
        return finish(status);
    }
#endif

    if (!options.follow.empty()) {
        // Four looks a second: new frames show at once for a person watching, and an idle
        // follow costs next to nothing.
        std::function<void()> wait = [] {
            // A wait of 250 ms between looks gives the four looks a second.
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        };
#ifdef SELVANO_WITH_SHARING
        if (sharing) {
            sharing->SendInBackground(std::chrono::seconds(5));
            // The frames of each look are queued at once; Ctrl+C ends the run with what it
            // shared, as the end of a one-shot run says it.
            std::signal(SIGINT, &NoteInterrupt);
            wait = [&] {
                sharing->QueuePending();
                if (interrupted != 0) {
                    // The run ends from inside wait: finish writes the summaries, and 130 is the
                    // status a shell reports for a SIGINT end.
                    std::exit(finish(130));
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
            };
        }
#endif
        std::string error;
        const FollowNote tell = [](const std::string& note) { Complain(note); };
        if (options.scan) {
            FollowLogScanning(options.follow, decoder, out, wait, error, ReceptionTimeNow, tell);
        } else {
            FollowLog(options.follow, decoder, out, wait, error, tell);
        }
        // Both follow functions return only when following cannot go on, so this path always ends
        // with status 1.
        Complain("stopped following '" + options.follow + "': " + error);
        return finish(1);
    }

    ChunkedDecoder textDecoder([&] { return MakeFrameWriter(options.format, options.inputs); });
    int status = 0;
    for (const std::string& name : options.inputs) {
        // Opened and read once: a pipe gives its bytes only once.
        int openError = 0;
        const std::unique_ptr<OpenedInput> input = OpenedInput::Open(name, openError);
        if (!input) {
            Complain(CannotRead(name, openError));
            status = 1;
            continue;
        }
        // The kind is told from the input's first bytes, read when it was opened.
        const InputKind kind = input->Kind();
#ifdef SELVANO_WITH_RECORDINGS
        // Standard input is always text.
        const bool compressed =
            kind == InputKind::Gzip || kind == InputKind::Xz || kind == InputKind::OtherCompressed;
        // Standard input and compressed inputs are not tried as recordings; every other input is
        // checked for one.
        if (name != "-" && !compressed && HoldsRecording(*input, name)) {
            const RecordingOutcome heard =
                options.heard ? WriteHeardText(*input, name, out)
                              : DecodeRecording(*input, name, decoder, options.startTime);
            out.Flush();  // the frames heard come before what is said of them
            if (!heard.notice.empty()) {
                Complain(heard.notice);
            }
            if (!heard.error.empty()) {
                Complain(heard.error);
                status = 1;
            }
            continue;
        }
#endif
        // A recording that was not decoded above fails this input, and the remaining inputs are
        // still read.
        if (kind == InputKind::Recording) {
#ifdef SELVANO_WITH_RECORDINGS
            Complain(
                "standard input holds a recording, but it is always read as text: give "
                "the recording as a file, a FIFO or <(...)");
#else
            Complain(
                "cannot hear the recording '" + name +
                "': this build of selvano-cli reads no audio (it was built without libsndfile)");
#endif
            status = 1;
            continue;
        }
        if (options.heard) {
            Complain("'" + name +
                     "' is text, not a recording: --heard writes what recordings hold");
            status = 1;
            continue;
        }
        std::unique_ptr<ByteSource> unpacked;
        // Only gzip and xz are unpacked. Unpacked may give nothing, which the next check treats as
        // a compression that cannot be read.
        if (kind == InputKind::Gzip || kind == InputKind::Xz) {
            unpacked = Unpacked(kind, input->Bytes());
        }
        // Any other known compression, or a gzip or xz stream with nothing unpacked, is reported
        // by name from its head and skipped.
        if (kind == InputKind::OtherCompressed || (kind != InputKind::Text && !unpacked)) {
            Complain(CompressedNote(name, input->Head()));
            status = 1;
            continue;
        }
        ByteSource& bytes = unpacked ? *unpacked : input->Bytes();
        // The frame count before and after tells apart a text input that held no frame line. That
        // case gets a note but does not change the status.
        const std::uint64_t framesBefore = decoder.FrameCount();
        const TextRead read = options.scan ? ScanStream(bytes, name, decoder)
                                           : textDecoder.Decode(bytes, name, decoder.State(), out);
        if (read.error != 0) {
            out.Flush();  // the frames read before the failure come before the message
            Complain("cannot read '" + name + "': " + read.reason);
            status = 1;
        } else if (read.heldText && decoder.FrameCount() == framesBefore) {
            out.Flush();
            Complain(NoFrameLineNote(name, options.scan));
        }
        if (read.rejoined > 0) {
            out.Flush();
            Complain(RejoinedNote(name, read.rejoined));
        }
    }
    errno = 0;
    // A failed final flush or a failed close of the output file fails the whole run, whatever the
    // inputs gave.
    if (!out.Flush() || (outputFile && !outputFile->Close())) {
        Complain(CannotWriteOutput(errno));
        return finish(1);
    }
    return finish(status);
}
