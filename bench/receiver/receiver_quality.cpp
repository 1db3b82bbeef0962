// Prints how well the receiver decodes synthesized beacon passes against SNR, beside
// multimon-ng on the same audio: the share of frames decoded exactly per SNR, the SNR at
// which each decodes half of them, the same under impairments, false frames on hours of
// noise, how often a frame is right for how surely it was heard, and the decoding speed.
//   receiver_quality [--quick] [--live]
// --quick: fewer frames per point and one hour of noise instead of ten.
// --live: the receiver as it listens to a sound card, fed 20 ms at a time, frames decided
// as soon as they end.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "decoder/heard_uncertainty.h"
#include "peer_decoder.h"
#include "quality_table.h"
#include "receiver/receiver.h"
#include "receiver/synth/beacon_synth.h"

namespace selvano {
namespace {

constexpr int kFramesPerPass = 10;

struct Plan {
    int frames_per_point = 50;
    double noise_hours = 10;
    Latency latency = Latency::Settled;
};

struct PointResult {
    int sent = 0;
    int ours = 0;
    int peer = 0;
    bool peer_ran = true;
};

struct Timing {
    double audio_seconds = 0;
    double decode_seconds = 0;
};

// Every frame line the receiver gave, right or wrong, by the confidence of its least sure
// character: what a confidence means in frames right, and how many wrong frames would go
// out without a single character below the marking threshold.
class Calibration {
  public:
    static constexpr int kBins = 10;

    void Add(const std::vector<std::string>& sent, const std::vector<ReceivedLine>& frames) {
        for (const ReceivedLine& frame : frames) {
            const float lowest = frame.LowestConfidence();
            const bool right = std::find(sent.begin(), sent.end(), frame.text) != sent.end();
            Bin& bin = bins_[std::min(kBins - 1, static_cast<int>(lowest * kBins))];
            ++bin.frames;
            bin.right += right ? 1 : 0;
            if (!right && lowest >= kUncertainConfidence) {
                ++wrong_unmarked_;
            }
            wrong_ += right ? 0 : 1;
        }
    }

    void Print(const char* title) const {
        std::printf("\n%s: frames right by the confidence of their least sure character\n", title);
        std::printf("| lowest confidence | frames | right |\n|---|---:|---:|\n");
        for (int b = 0; b < kBins; ++b) {
            if (bins_[b].frames > 0) {
                std::printf("| %.1f-%.1f | %d | %.0f %% |\n", b / double(kBins),
                            (b + 1) / double(kBins), bins_[b].frames,
                            100.0 * bins_[b].right / bins_[b].frames);
            }
        }
        std::printf(
            "wrong frames: %d, of which without a mark (every character at %.2f or "
            "more): %d\n",
            wrong_, kUncertainConfidence, wrong_unmarked_);
    }

  private:
    struct Bin {
        int frames = 0;
        int right = 0;
    };
    std::array<Bin, kBins> bins_{};
    int wrong_ = 0;
    int wrong_unmarked_ = 0;
};

std::vector<ReceivedLine> ReceiveFrameLines(const std::vector<float>& samples, double rate,
                                            const Plan& plan, Timing& timing) {
    const auto start = std::chrono::steady_clock::now();
    Receiver receiver(rate, plan.latency);
    const std::size_t kBlock =
        plan.latency == Latency::Live ? static_cast<std::size_t>(rate / 50) : 4096;
    std::vector<ReceivedLine> frames;
    const auto collect = [&] {
        for (ReceivedLine& line : receiver.TakeLines()) {
            if (line.is_frame) {
                frames.push_back(std::move(line));
            }
        }
    };
    for (std::size_t at = 0; at < samples.size(); at += kBlock) {
        receiver.Push(
            std::span<const float>(samples).subspan(at, std::min(kBlock, samples.size() - at)));
        collect();
    }
    receiver.Finish();
    collect();
    timing.decode_seconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    timing.audio_seconds += static_cast<double>(samples.size()) / rate;
    return frames;
}

std::vector<std::string> ReceiveFrames(const std::vector<float>& samples, double rate,
                                       const Plan& plan, Timing& timing) {
    std::vector<std::string> texts;
    for (ReceivedLine& line : ReceiveFrameLines(samples, rate, plan, timing)) {
        texts.push_back(std::move(line.text));
    }
    return texts;
}

// A pass of the benchmark: 20 WPM in white noise, or every impairment at once with its
// strength drawn from the ranges a real pass shows.
PassSettings PassFor(double snr, bool impaired, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    const auto between = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    PassSettings settings;
    settings.sample_rate = kPeerSampleRate;
    settings.snr_db = snr;
    settings.frames = kFramesPerPass;
    settings.tone_hz = between(400, 1200);
    settings.call_sign_every = 5;
    settings.seed = seed;
    if (impaired) {
        settings.wpm = between(18, 25);
        settings.start_mid_frame = true;
        settings.frame_gap_s = random() % 2 == 0 ? 0 : between(1, 5);
        settings.impairments.drift_hz = (random() % 2 == 0 ? 1 : -1) * between(50, 200);
        settings.impairments.qsb_depth_db = between(10, 20);
        settings.impairments.qsb_hz = between(0.05, 0.5);
        settings.impairments.jitter = between(0.05, 0.15);
    }
    return settings;
}

PointResult RunPoint(double snr, bool impaired, const Plan& plan, Timing& timing,
                     Calibration& calibration) {
    PointResult result;
    for (int pass_index = 0; result.sent < plan.frames_per_point; ++pass_index) {
        const auto seed = static_cast<std::uint64_t>(1000 * (snr + 100)) * 31 + pass_index +
                          (impaired ? 7777 : 0);
        const PassSettings settings = PassFor(snr, impaired, seed);
        const SynthesizedPass pass = SynthesizePass(settings);
        result.sent += static_cast<int>(pass.frames.size());
        const std::vector<ReceivedLine> heard =
            ReceiveFrameLines(pass.samples, settings.sample_rate, plan, timing);
        calibration.Add(pass.frames, heard);
        std::vector<std::string> texts;
        for (const ReceivedLine& line : heard) {
            texts.push_back(line.text);
        }
        result.ours += CountExact(pass.frames, texts);
        if (const auto peer = PeerDecode(pass.samples)) {
            result.peer += CountExact(pass.frames, Words(*peer));
        } else {
            result.peer_ran = false;
        }
    }
    return result;
}

void RunGrid(const char* title, bool impaired, const Plan& plan, Timing& timing) {
    std::printf("\n%s (%d frames per point)\n", title, plan.frames_per_point);
    std::printf("| SNR dB | receiver | multimon-ng |\n|---:|---:|---:|\n");
    std::vector<double> snrs;
    std::vector<double> ours;
    std::vector<double> peer;
    bool peer_ran = true;
    Calibration calibration;
    for (double snr = -16; snr <= 12; snr += 2) {
        const PointResult point = RunPoint(snr, impaired, plan, timing, calibration);
        snrs.push_back(snr);
        ours.push_back(static_cast<double>(point.ours) / point.sent);
        peer.push_back(static_cast<double>(point.peer) / point.sent);
        peer_ran = peer_ran && point.peer_ran;
        std::printf("| %+.0f | %3.0f %% | %s |\n", snr, 100 * ours.back(),
                    point.peer_ran
                        ? (std::to_string(static_cast<int>(100 * peer.back() + 0.5)) + " %").c_str()
                        : "not run");
        std::fflush(stdout);
    }
    const auto text = [](std::optional<double> snr) {
        return snr ? std::to_string(*snr).substr(0, std::to_string(*snr).find('.') + 2) + " dB"
                   : std::string("not reached");
    };
    std::printf("half the frames at: receiver %s, multimon-ng %s\n",
                text(HalfwaySnr(snrs, ours)).c_str(),
                peer_ran ? text(HalfwaySnr(snrs, peer)).c_str() : "not run");
    calibration.Print(impaired ? "All impairments" : "White noise");
}

void RunNoise(const Plan& plan, Timing& timing) {
    int false_frames = 0;
    const int hours = static_cast<int>(plan.noise_hours);
    Timing noise_timing;
    for (int hour = 0; hour < hours; ++hour) {
        PassSettings settings;
        settings.sample_rate = 8000;
        settings.seed = 424242 + static_cast<std::uint64_t>(hour);
        const std::vector<float> noise = SynthesizeNoise(3600, settings);
        false_frames +=
            static_cast<int>(ReceiveFrames(noise, settings.sample_rate, plan, noise_timing).size());
    }
    std::printf(
        "\nfalse frames on %d h of white noise: %d (%.2f per hour); decoded at %.0fx real time\n",
        hours, false_frames, static_cast<double>(false_frames) / hours,
        noise_timing.audio_seconds / noise_timing.decode_seconds);
    timing.audio_seconds += noise_timing.audio_seconds;
    timing.decode_seconds += noise_timing.decode_seconds;
}

}  // namespace
}  // namespace selvano

int main(int argc, char** argv) {
    selvano::Plan plan;
    for (int a = 1; a < argc; ++a) {
        if (std::strcmp(argv[a], "--quick") == 0) {
            plan.frames_per_point = 10;
            plan.noise_hours = 1;
        } else if (std::strcmp(argv[a], "--live") == 0) {
            plan.latency = selvano::Latency::Live;
        }
    }
    selvano::Timing passes;
    selvano::RunGrid("White noise, 20 WPM: frames decoded exactly", false, plan, passes);
    selvano::Timing impaired;
    selvano::RunGrid(
        "All impairments (QSB 10-20 dB at 0.05-0.5 Hz, drift 50-200 Hz, jitter 5-15 %, "
        "18-25 WPM, start mid-frame, word space or seconds between frames)",
        true, plan, impaired);
    selvano::Timing noise;
    selvano::RunNoise(plan, noise);
    std::printf("\nreceiver speed on passes (one core, 22050 Hz input): %.0fx real time\n",
                (passes.audio_seconds + impaired.audio_seconds) /
                    (passes.decode_seconds + impaired.decode_seconds));
    return 0;
}
