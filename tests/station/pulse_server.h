// A PulseAudio server of the test's own, without a sound card: a null sink that a player
// plays into, and an input made of its monitor that selvano-cli listens to. Everything the
// server keeps goes into a scratch folder, which also becomes HOME for the programs the
// test starts; no user's session is touched.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "common/program_run.h"

namespace selvano::testing_support {

class PulseServer {
  public:
    static constexpr const char* kSinkName = "beacon_sink";
    static constexpr const char* kInputName = "beacon_input";
    static constexpr int kRate = 16000;  // what selvano-cli asks for: nothing is resampled

    explicit PulseServer(const std::filesystem::path& folder);
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    // Why the server could not start; empty when it runs.
    const std::string& Failure() const { return failure_; }

    // Runs pactl with arguments; its output, or nothing when it failed.
    std::optional<std::string> Control(const std::vector<std::string>& arguments) const;
    // Starts playing a raw file (mono, 16-bit little-endian, kRate) into the sink.
    std::unique_ptr<RunningProgram> Play(const std::string& rawFile) const;
    // Takes the input away, or puts it back, as a USB sound card unplugged and plugged in.
    bool RemoveInput() const;
    bool AddInput() const;
    // How many programs record from the server's inputs (the input itself reads the
    // monitor, and is not counted).
    int Listeners() const;

  private:
    std::filesystem::path folder_;
    std::unique_ptr<RunningProgram> server_;
    std::string failure_;
};

}  // namespace selvano::testing_support
