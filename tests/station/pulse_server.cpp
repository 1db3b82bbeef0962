/*
 * Starts a private pulseaudio daemon for a test and drives it with pactl and pacat. The
 * constructor writes a startup script into the folder that loads a socket, a mono null sink at
 * kRate, and a remapped source on the sink's monitor. It then points the environment at the
 * folder, launches the daemon and polls until pactl answers. Any failed step leaves Failure() set.
 * Every other method reaches the daemon through the PULSE_SERVER the constructor sets, so they
 * work only after a successful start.
 */
#include "pulse_server.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace selvano::testing_support {

namespace {

using namespace std::chrono_literals;

constexpr const char* kPulseAudio = "/usr/bin/pulseaudio";
constexpr const char* kPactl = "/usr/bin/pactl";
constexpr const char* kPacat = "/usr/bin/pacat";

// Used in the startup script; AddInput passes the same two settings as separate arguments.
std::string InputModuleArguments() {
    return std::string("master=") + PulseServer::kSinkName +
           ".monitor source_name=" + PulseServer::kInputName;
}

}  // namespace

PulseServer::PulseServer(const std::filesystem::path& folder) : folder_(folder) {
    // A missing tool leaves failure_ set and server_ null before anything is written.
    for (const char* program : {kPulseAudio, kPactl, kPacat}) {
        if (!std::filesystem::exists(program)) {
            failure_ = std::string(program) + " is not installed";
            return;
        }
    }
    const std::string socket = (folder_ / "native").string();
    std::ofstream(folder_ / "server.pa")
        << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << socket << "\n"
        << "load-module module-null-sink sink_name=" << kSinkName << " rate=" << kRate
        << " channels=1\n"
        << "load-module module-remap-source " << InputModuleArguments() << "\n";
    // Set before the daemon starts, so it and every program started later look for their home and
    // runtime folders in the scratch folder.
    for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_STATE_HOME",
                             "PULSE_RUNTIME_PATH", "PULSE_STATE_PATH"}) {
        ::setenv(name, folder_.c_str(), 1);
    }
    ::unsetenv("PULSE_SERVER");
    // -n skips the default script so only server.pa runs, --daemonize=no keeps the daemon as the
    // child the destructor terminates, and exit-idle-time -1 keeps it running while nothing plays.
    server_ = std::make_unique<RunningProgram>(
        kPulseAudio,
        std::vector<std::string>{"-n", "--daemonize=no", "--exit-idle-time=-1", "--system=no",
                                 "--use-pid-file=no", "--disallow-exit", "-F",
                                 (folder_ / "server.pa").string()},
        std::chrono::seconds(600));
    ::setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    // Waits until the server answers (it has no way to say it is ready).
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Polled every 100 ms for up to 10 seconds.
    while (!Control({"info"})) {
        if (std::chrono::steady_clock::now() > deadline) {
            failure_ = "pulseaudio did not start";
            return;
        }
        std::this_thread::sleep_for(100ms);
    }
}

// server_ is null when the constructor stopped at a missing program.
PulseServer::~PulseServer() {
    if (server_) {
        server_->Terminate();
        server_->Wait();
    }
}

// Output comes back even when empty; any nonzero exit gives nullopt.
std::optional<std::string> PulseServer::Control(const std::vector<std::string>& arguments) const {
    const ProgramResult result = RunProgram(kPactl, arguments);
    if (result.exitCode != 0) {
        return std::nullopt;
    }
    return result.out;
}

// The caller owns the returned player and may Wait for the file to end or Terminate it.
std::unique_ptr<RunningProgram> PulseServer::Play(const std::string& rawFile) const {
    return std::make_unique<RunningProgram>(
        kPacat,
        std::vector<std::string>{"--playback", std::string("--device=") + kSinkName, "--raw",
                                 "--format=s16le", "--rate=" + std::to_string(kRate),
                                 "--channels=1", "--latency-msec=200", rawFile});
}

// The module index is the text before the first tab of the matching line, and only the first match
// is unloaded. False means the listing failed, no module matched, or unloading failed.
bool PulseServer::RemoveInput() const {
    const auto modules = Control({"list", "short", "modules"});
    if (!modules) {
        return false;
    }
    std::istringstream lines(*modules);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("source_name=" + std::string(kInputName)) != std::string::npos) {
            return Control({"unload-module", line.substr(0, line.find('\t'))}).has_value();
        }
    }
    return false;
}

bool PulseServer::AddInput() const {
    return Control({"load-module", "module-remap-source",
                    "master=" + std::string(kSinkName) + ".monitor",
                    "source_name=" + std::string(kInputName)})
        .has_value();
}

// A failed listing also reads as 0.
int PulseServer::Listeners() const {
    const auto outputs = Control({"list", "short", "source-outputs"});
    if (!outputs) {
        return 0;
    }
    int count = 0;
    std::istringstream lines(*outputs);
    for (std::string line; std::getline(lines, line);) {
        // A program's recording, not the remapping module's own reading of the monitor.
        count += line.find("protocol-native") != std::string::npos ? 1 : 0;
    }
    return count;
}

}  // namespace selvano::testing_support
