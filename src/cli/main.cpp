// selvano-cli: decodes SELVANO-II beacon logs to CSV, JSON Lines or a table.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <chrono>
#include <span>
#include <thread>

#include "audio/audio_signature.h"
#include "cli/chunked_decode.h"
#include "cli/cli_options.h"
#include "cli/console.h"
#include "cli/log_follow.h"
#include "cli/output_error.h"
#include "cli/passes_command.h"
#include "cli/stream_decode.h"
#include "settings/user_folders.h"
#ifdef SELVANO_WITH_RECORDINGS
#include "cli/recording_decode.h"
#endif
#ifdef SELVANO_WITH_SHARING
#include "cli/frame_sharing.h"
#endif

namespace {

constexpr const char* kProgram = "selvano-cli";

void Complain(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", kProgram, what.c_str());
}

std::string CannotRead(const std::string& name, int error) {
    return "cannot read '" + name + "': " + std::strerror(error);
}

// "selvano-cli passes ...": the satellite's passes over the station. The arguments are
// those after the program's name, "passes" first.
int RunPasses(const std::vector<std::string>& arguments) {
    using namespace selvano;
    const auto now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch());
    const auto result =
        cli::RunPassesCommand(std::span(arguments).subspan(1), {UserSettingsFile(), now.count()});
    std::fputs(result.messages.c_str(), stderr);
    errno = 0;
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

    UseBinaryStandardStreams();
    const std::vector<std::string> arguments = Utf8Arguments(argc, argv);
    if (!arguments.empty() && arguments.front() == "passes") {
        return RunPasses(arguments);
    }
    const auto parsed = ParseArguments(arguments);
    if (!parsed) {
        Complain(parsed.error());
        std::fprintf(stderr, "Try '%s --help' for more information.\n", kProgram);
        return 2;
    }
    const CliOptions& options = *parsed;
    if (options.help || options.version) {
        if (options.help) {
            std::fputs(kUsage, stdout);
        } else {
            std::printf("%s %s\n", kProgram, SELVANO_VERSION);
        }
        errno = 0;
        if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
            Complain(CannotWriteOutput(errno));
            return 1;
        }
        return 0;
    }

    OutputBuffer out(stdout);
    const auto writer = MakeFrameWriter(
        options.format, options.follow.empty() ? options.inputs : std::vector{options.follow});
    if (!options.heard) {
        writer->Begin(out.Text());
    }
#ifdef SELVANO_WITH_SHARING
    std::optional<FrameSharing> sharing;
    std::unique_ptr<FrameWriter> sharingWriter;
    if (options.share) {
        const auto places = UserSharingPlaces();
        const auto settings =
            places ? SharingSettingsFrom(places->settingsFile)
                   : Expected<ShareSettings, std::string>(Unexpected<std::string>(places.error()));
        if (!settings) {
            Complain(settings.error());
            return 2;
        }
        sharing.emplace(*settings, places->queueFolder, SELVANO_VERSION);
        sharingWriter = sharing->Wrap(*writer);
    }
    LogDecoder decoder(sharingWriter ? *sharingWriter : *writer, out);
    // Says how sharing went, after the frames; a frame that could not be queued fails the run.
    const auto finishSharing = [&](int status) {
        if (!sharing) {
            return status;
        }
        out.Flush();
        Complain(sharing->Finish());
        if (const std::string error = sharing->QueueError(); !error.empty()) {
            Complain(error);
            return 1;
        }
        return status;
    };
#else
    if (options.share) {
        Complain("this build of selvano-cli cannot share frames (it was built without libcurl)");
        return 2;
    }
    LogDecoder decoder(*writer, out);
    const auto finishSharing = [](int status) { return status; };
#endif

    if (!options.follow.empty()) {
        // Four looks a second: new frames show at once for a person watching, and an idle
        // follow costs next to nothing.
        const auto wait = [] { std::this_thread::sleep_for(std::chrono::milliseconds(250)); };
#ifdef SELVANO_WITH_SHARING
        if (sharing) {
            sharing->SendInBackground(std::chrono::seconds(5));
        }
#endif
        std::string error;
        if (options.scan) {
            FollowLogScanning(options.follow, decoder, out, wait, error);
        } else {
            FollowLog(options.follow, decoder, out, wait, error);
        }
        Complain("stopped following '" + options.follow + "': " + error);
        return finishSharing(1);
    }

    ChunkedDecoder textDecoder([&] { return MakeFrameWriter(options.format, options.inputs); });
    int status = 0;
    for (const std::string& name : options.inputs) {
        const bool isStdin = name == "-";
        if (!isStdin && IsAudioFile(name)) {
#ifdef SELVANO_WITH_RECORDINGS
            const std::string error = options.heard
                                          ? WriteHeardText(name, out)
                                          : DecodeRecording(name, decoder, options.startTime);
            if (!error.empty()) {
                out.Flush();  // the frames heard before the failure come before the message
                Complain(error);
                status = 1;
            }
#else
            Complain(
                "cannot hear the recording '" + name +
                "': this build of selvano-cli reads no audio (it was built without libsndfile)");
            status = 1;
#endif
            continue;
        }
        if (options.heard) {
            Complain("'" + name +
                     "' is text, not a recording: --heard writes what recordings hold");
            status = 1;
            continue;
        }
        std::FILE* stream = isStdin ? stdin : OpenInput(name);
        if (stream == nullptr) {
            Complain(CannotRead(name, errno));
            status = 1;
            continue;
        }
        const std::uint64_t framesBefore = decoder.FrameCount();
        const TextRead read = options.scan ? ScanStream(stream, name, decoder)
                                           : textDecoder.Decode(stream, name, decoder.State(), out);
        if (read.error != 0) {
            out.Flush();  // the frames read before the failure come before the message
            Complain(CannotRead(name, read.error));
            status = 1;
        } else if (read.heldText && decoder.FrameCount() == framesBefore) {
            out.Flush();
            Complain(NoFrameLineNote(name, options.scan));
        }
        if (!isStdin) {
            std::fclose(stream);
        }
    }
    errno = 0;
    if (!out.Flush()) {
        Complain(CannotWriteOutput(errno));
        return 1;
    }
    return finishSharing(status);
}
