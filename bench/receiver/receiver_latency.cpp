// Prints how soon the receiver, listening live, hands out each frame after the frame's
// last key-up, and how many frames it decodes exactly, on synthesized passes fed in the
// 20 ms blocks a sound card delivers: the first frame of a pass (heard before anything
// about the beacon is known), the median and 95th percentile, the worst frame, and the
// frames later than a second.
//   receiver_latency [--quick]
// --quick: three passes per row instead of ten.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "quality_table.h"
#include "receiver/receiver.h"
#include "receiver/synth/beacon_synth.h"

namespace selvano {
namespace {

constexpr double kBlockSeconds = 0.02;
constexpr double kLatestSeconds = 1;

struct Row {
    const char* name;
    double wpm;
    double snr_db;
    bool impaired;
};

struct RowResult {
    int sent = 0;
    int exact = 0;
    int shown = 0;
    int late = 0;
    double worst = 0;
    std::vector<double> first;      // of each pass
    std::vector<double> latencies;  // of every frame shown

    // The latency that share (0..1) of the frames shown came out within.
    double Quantile(double share) const {
        if (latencies.empty()) {
            return 0;
        }
        std::vector<double> sorted = latencies;
        std::sort(sorted.begin(), sorted.end());
        const auto at = static_cast<std::size_t>(share * static_cast<double>(sorted.size() - 1));
        return sorted[at];
    }
};

struct ShownFrame {
    std::string text;
    double latency;
};

std::vector<ShownFrame> ListenTo(const std::vector<float>& samples, double rate,
                                 std::string_view expected_header) {
    Receiver receiver(rate, Latency::Live, expected_header);
    const auto block = static_cast<std::size_t>(rate * kBlockSeconds);
    std::vector<ShownFrame> frames;
    for (std::size_t at = 0; at < samples.size(); at += block) {
        const std::size_t count = std::min(block, samples.size() - at);
        receiver.Push(std::span<const float>(samples).subspan(at, count));
        const double heard = static_cast<double>(at + count) / rate;
        for (const ReceivedLine& line : receiver.TakeLines()) {
            if (line.is_frame) {
                frames.push_back({line.text, heard - line.end_seconds});
            }
        }
    }
    // A sound card never ends its input: what is still held back is not shown in time.
    return frames;
}

PassSettings PassFor(const Row& row, std::uint64_t seed) {
    PassSettings settings;
    settings.sample_rate = 11025;
    settings.wpm = row.wpm;
    settings.snr_db = row.snr_db;
    settings.frames = 10;
    settings.lead_s = 2;
    settings.call_sign_every = 5;
    settings.seed = seed;
    if (row.impaired) {
        settings.start_mid_frame = true;
        settings.impairments.drift_hz = 100;
        settings.impairments.qsb_depth_db = 12;
        settings.impairments.qsb_hz = 0.1;
        settings.impairments.jitter = 0.1;
    }
    return settings;
}

RowResult RunRow(const Row& row, int passes, std::string_view expected_header) {
    RowResult result;
    for (int pass_index = 0; pass_index < passes; ++pass_index) {
        const PassSettings settings = PassFor(row, 900 + static_cast<std::uint64_t>(pass_index));
        const SynthesizedPass pass = SynthesizePass(settings);
        const std::vector<ShownFrame> shown =
            ListenTo(pass.samples, settings.sample_rate, expected_header);
        std::vector<std::string> texts;
        for (const ShownFrame& frame : shown) {
            texts.push_back(frame.text);
            result.worst = std::max(result.worst, frame.latency);
            result.late += frame.latency > kLatestSeconds ? 1 : 0;
            result.latencies.push_back(frame.latency);
        }
        result.sent += static_cast<int>(pass.frames.size());
        result.exact += CountExact(pass.frames, texts);
        result.shown += static_cast<int>(shown.size());
        if (!shown.empty()) {
            result.first.push_back(shown.front().latency);
        }
    }
    return result;
}

}  // namespace
}  // namespace selvano

int main(int argc, char** argv) {
    const int passes = argc > 1 && std::strcmp(argv[1], "--quick") == 0 ? 3 : 10;
    const selvano::Row rows[] = {
        {"18 WPM, +10 dB", 18, 10, false},         {"20 WPM, +10 dB", 20, 10, false},
        {"25 WPM, +10 dB", 25, 10, false},         {"35 WPM, +10 dB", 35, 10, false},
        {"20 WPM, -4 dB", 20, -4, false},          {"20 WPM, +6 dB impaired", 20, 6, true},
        {"25 WPM, +10 dB impaired", 25, 10, true},
    };
    // The beacon keys "SEL"; "XYZ" stands for a header remembered before the beacon changed
    // it.
    for (const std::string_view expected :
         {std::string_view(), std::string_view("SEL"), std::string_view("XYZ")}) {
        std::printf(
            "\nListening live, 20 ms blocks, %d passes of 10 frames per row, %s; seconds "
            "from a frame's last key-up to its coming out (target <= 1 s)\n",
            passes,
            expected.empty()    ? "the header learned from the pass"
            : expected == "SEL" ? "the header remembered from an earlier pass"
                                : "a wrong header remembered");
        std::printf(
            "| pass | exact | shown | median | 95th percentile | first frame (worst) | worst | "
            "later than 1 s |\n"
            "|---|---:|---:|---:|---:|---:|---:|---:|\n");
        for (const selvano::Row& row : rows) {
            const selvano::RowResult result = selvano::RunRow(row, passes, expected);
            const double first = result.first.empty()
                                     ? 0
                                     : *std::max_element(result.first.begin(), result.first.end());
            std::printf("| %s | %d/%d | %d | %.2f | %.2f | %.2f | %.2f | %d |\n", row.name,
                        result.exact, result.sent, result.shown, result.Quantile(0.5),
                        result.Quantile(0.95), first, result.worst, result.late);
            std::fflush(stdout);
        }
    }
    return 0;
}
