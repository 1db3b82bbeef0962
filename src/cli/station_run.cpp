/*
 * Runs the listening station and lists the sound inputs. RunListening builds an optional pass
 * schedule (with --passes-only) and an optional keeper of pass audio (with a keep-audio folder).
 * It wires them with the PulseAudio source, the clock and the decoder into a StationListening and
 * runs it to its end. Before scheduling, beforeSchedule reloads the element sets when their file
 * has changed. The result is 0 for a stopped listening, 1 for any other end and 2 when the
 * --passes-only setup fails.
 */
#include "cli/station_run.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "cli/satellite_setup.h"
#include "platform/file_io.h"
#include "pulse/pulse_source.h"
#include "settings/user_folders.h"
#include "station/pass_audio.h"
#include "station/pass_schedule.h"
#include "station/station_clock.h"
#include "station/station_listening.h"

namespace selvano::cli {

// Returns 1 when the inputs cannot be listed or standard output cannot be flushed. An empty list
// is told but still returns 0.
int ListSoundInputs(const std::function<void(const std::string&)>& complain) {
    const auto inputs = ListPulseInputs();
    if (!inputs) {
        complain("cannot list the sound inputs: " + inputs.error());
        return 1;
    }
    if (inputs->empty()) {
        complain("the sound server has no inputs");
    }
    // The name --listen takes, then what the sound settings call it; * marks the default.
    for (const PulseInput& input : *inputs) {
        std::printf("%c %s\t%s\n", input.isDefault ? '*' : ' ', input.name.c_str(),
                    input.description.c_str());
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int RunListening(const CliOptions& options, LogDecoder& decoder, const ListeningHooks& hooks) {
    std::optional<PassSchedule> schedule;
    std::filesystem::path tleFile;
    std::filesystem::file_time_type tleWritten;
    SystemStationClock clock;
    if (options.passesOnly) {
        auto setup = LoadSatelliteSetup("--passes-only", options.tleFile, UserSettingsFile());
        if (!setup) {
            hooks.tell(setup.error().message);
            return 2;
        }
        const double now = std::chrono::duration<double>(clock.Now().time_since_epoch()).count();
        const double ageDays = ElementAgeDays(setup->elements, now, now);
        if (ageDays > kStaleElementDays) {
            hooks.tell("note: the element set is " + std::to_string(static_cast<long>(ageDays)) +
                       " days from its epoch: passes may be minutes off; fetch a fresh one");
        }
        schedule.emplace(std::move(setup->model), setup->elements.epochUnixSeconds, setup->station,
                         options.minElevationDeg);
        tleFile = setup->tleFile;
        std::error_code error;
        // On failure last_write_time reports through error and gives the earliest time there is,
        // so a file readable later counts as changed.
        tleWritten = std::filesystem::last_write_time(tleFile, error);
    }
    std::optional<PassAudioKeeper> passAudio;
    if (!options.keepAudio.empty()) {
        PassAudioSettings settings{platform::PathFromUtf8(options.keepAudio), {}, {}};
        if (options.keepAudioMegabytes) {
            // Megabytes are decimal: 1.5 gives 1500000 bytes.
            settings.maxBytes = static_cast<std::uintmax_t>(*options.keepAudioMegabytes * 1e6);
        }
        if (options.keepAudioDays) {
            // Days become whole seconds, rounded: 0.5 gives 43200.
            settings.maxAge = std::chrono::seconds(std::llround(*options.keepAudioDays * 86400));
        }
        passAudio.emplace(std::move(settings), hooks.tell);
    }
    PulseSoundSource source(options.device);
    StationListening listening{source,         clock, decoder, hooks.tell, hooks.stopRequested,
                               hooks.afterRead};
    // Left null without --passes-only.
    listening.schedule = schedule ? &*schedule : nullptr;
    // A station runs for weeks while its element sets age: when the file is replaced (by a
    // cron job fetching fresh ones), the next passes are predicted from it.
    listening.beforeSchedule = [&] {
        std::error_code error;
        const auto written = std::filesystem::last_write_time(tleFile, error);
        // Without --passes-only tleFile is empty, its time cannot be read and nothing is reloaded,
        // so schedule is dereferenced below only when it exists.
        if (error || written == tleWritten) {
            return;
        }
        // The new time is kept before loading, so a file that fails to load is tried again only
        // after it changes once more.
        tleWritten = written;
        auto setup = LoadSatelliteSetup("--passes-only", options.tleFile, UserSettingsFile());
        if (!setup) {
            hooks.tell(setup.error().message +
                       "; the passes are still predicted from the sets "
                       "read before");
            return;
        }
        schedule->Renew(std::move(setup->model), setup->elements.epochUnixSeconds);
        hooks.tell("read the element sets again from '" + setup->tleFile.string() + "'");
    };
    listening.passAudio = passAudio ? &*passAudio : nullptr;
    // Any end but Stopped returns 1 without the stop message.
    if (ListenAsStation(listening) != ListeningEnd::Stopped) {
        return 1;
    }
    hooks.tell("stopped listening");
    return 0;
}

}  // namespace selvano::cli
