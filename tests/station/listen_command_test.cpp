// Runs the real selvano-cli --listen on a PulseAudio server of the test's own: a
// synthesized pass played into a null sink is heard through the sink's monitor.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/program_run.h"
#include "common/scratch_folder.h"
#include "pulse_server.h"
#include "receiver/synth/beacon_synth.h"
#include "records/reception_time.h"

namespace selvano {
namespace {

// Under the sanitizers the receiver runs several times slower than the audio on a loaded
// machine, and the sound server drops what it cannot hand over in time: frames are heard,
// but whole ones cannot be counted on there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kHearsInRealTime = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kHearsInRealTime = false;
#else
constexpr bool kHearsInRealTime = true;
#endif
#else
constexpr bool kHearsInRealTime = true;
#endif

using namespace std::chrono_literals;
using testing_support::PulseServer;
using testing_support::RunningProgram;
using testing_support::ScratchFolder;

constexpr double kLeadSeconds = 1.5;

struct PlayedPass {
    SynthesizedPass pass;
    std::string rawFile;
    double frameSeconds;  // about how long each frame takes to key
};

PlayedPass WritePass(const ScratchFolder& folder, const std::string& name, int frames,
                     std::uint64_t seed) {
    PassSettings settings;
    settings.sample_rate = PulseServer::kRate;
    settings.wpm = 35;
    settings.snr_db = 30;
    settings.frames = frames;
    settings.lead_s = kLeadSeconds;
    settings.seed = seed;
    PlayedPass played{SynthesizePass(settings), (folder.Path() / name).string(), 0};
    std::ofstream raw(played.rawFile, std::ios::binary);
    for (const float sample : played.pass.samples) {
        const auto value = static_cast<std::int16_t>(std::lround(sample * 12000));
        raw.write(reinterpret_cast<const char*>(&value), sizeof value);
    }
    const double seconds = static_cast<double>(played.pass.samples.size()) / PulseServer::kRate;
    played.frameSeconds = (seconds - 2 * kLeadSeconds) / frames;
    return played;
}

template <typename Done>
bool WaitFor(Done done, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// A cell of a CSV row, counted from 0 (3: the raw frame line, 15: received_utc).
std::string Cell(const std::string& row, int column) {
    std::istringstream cells(row);
    std::string cell;
    for (int i = 0; i <= column; ++i) {
        std::getline(cells, cell, ',');
    }
    return cell;
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// One station's evening: a pass heard, the sound card unplugged and plugged in again, and
// the service stopped (SIGTERM) in the middle of a frame of the next pass.
TEST(ListenCommand, HearsPassesThroughAnInputThatGoesAndComesBackAndEndsCleanlyOnSigterm) {
    ScratchFolder folder;
    PulseServer server(folder.Path());
    if (!server.Failure().empty()) {
        GTEST_SKIP() << "No PulseAudio server to listen through: " << server.Failure();
    }
    const PlayedPass first = WritePass(folder, "first.raw", 2, 1);
    const PlayedPass second = WritePass(folder, "second.raw", 2, 2);
    const std::string archive = (folder.Path() / "archive.sqlite").string();
    RunningProgram cli(SELVANO_CLI_PATH,
                       {"--listen", "--archive=" + archive, PulseServer::kInputName}, 150s);
    ASSERT_TRUE(WaitFor([&] { return server.Listeners() == 1; }, 20s));
    const auto header = cli.ReadOutputLine();
    ASSERT_TRUE(header && header->starts_with("file,line,frame,raw,"));

    server.Play(first.rawFile)->Wait();

    // Unplugged: what was heard is decoded, and the listening waits, looking for the input
    // every second, and says so once.
    ASSERT_TRUE(server.RemoveInput());
    ASSERT_TRUE(WaitFor([&] { return server.Listeners() == 0; }, 20s));
    const std::string unplugged = FormatReceptionTime(ReceptionTimeNow());
    std::this_thread::sleep_for(2500ms);
    ASSERT_TRUE(server.AddInput());
    ASSERT_TRUE(WaitFor([&] { return server.Listeners() == 1; }, 20s));

    // Stopped in the middle of the first frame of the next pass.
    const auto player = server.Play(second.rawFile);
    std::this_thread::sleep_for(
        std::chrono::duration<double>(kLeadSeconds + 0.5 * second.frameSeconds));
    cli.Terminate();
    const auto result = cli.Wait();
    player->Terminate();

    EXPECT_EQ(result.exitCode, 0) << result.err;
    ASSERT_TRUE(result.out.empty() || result.out.ends_with('\n'))
        << "a row was cut: " << result.out;
    // The first pass's frames, received before the unplugging. How surely the receiver hears
    // is measured elsewhere, and a loaded machine makes the sound server drop audio: a frame
    // heard as keyed is enough. (What becomes of a frame cut by the stop is checked where
    // the audio is exact, in the listening's own tests.)
    std::vector<std::string> frames;
    bool firstPassHeard = false;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        frames.push_back(Cell(line, 3));
        const auto& keyed = first.pass.frames;
        firstPassHeard =
            firstPassHeard || (Cell(line, 15) < unplugged &&
                               std::find(keyed.begin(), keyed.end(), frames.back()) != keyed.end());
    }
    EXPECT_TRUE(firstPassHeard || (!kHearsInRealTime && !frames.empty())) << result.out;
    EXPECT_EQ(Count(result.err, "has gone"), 1U) << result.err;
    EXPECT_EQ(Count(result.err, "is back: listening again"), 1U) << result.err;
    EXPECT_EQ(Count(result.err, "cannot listen"), 0U) << result.err;
    EXPECT_NE(result.err.find("stopped listening"), std::string::npos) << result.err;

    // Every frame written is in the archive.
    const auto history =
        testing_support::RunProgram(SELVANO_CLI_PATH, {"history", "--archive=" + archive});
    EXPECT_EQ(history.exitCode, 0) << history.err;
    for (const std::string& frame : frames) {
        EXPECT_NE(history.out.find(frame), std::string::npos) << frame;
    }
}

}  // namespace
}  // namespace selvano
