// Prints how well the receiver decodes synthesized beacon passes against SNR, beside
// multimon-ng on the same audio (as a receiver's SSB filter hands it out): the share of frames
// decoded exactly per SNR, the SNR at which each decodes half of them, the same under impairments,
// false frames on hours of noise, how often a frame is right for how surely it was heard, and the
// decoding speed.
//   receiver_quality [--quick] [--live] [--show-wrong] [--conditions [NAME]]
// --quick: fewer frames per point and one hour of noise instead of ten.
// --show-wrong: every wrong frame that went out unmarked, beside the line it is nearest to,
// with the confidence of each character that differs and of the least sure one.
// --conditions: only the table of single conditions (those whose name holds NAME).
// --live: the receiver as it listens to a sound card, fed 20 ms at a time, frames decided
// as soon as they end.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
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

// The number of frames asked of each synthesized pass. RunPoint keeps adding passes until the
// frames sent reach frames_per_point, so with the default of 50 that takes about five passes.
constexpr int kFramesPerPass = 10;

// Settings from the command line. The defaults give the full run, and --quick lowers
// frames_per_point to 10 and noise_hours to 1.
struct Plan {
    int frames_per_point = 50;
    double noise_hours = 10;
    Latency latency = Latency::Settled;
    bool conditions_only = false;
    bool show_wrong = false;
    std::string condition_filter;
};

// The frames sent at one SNR and how many of them each decoder got exactly. peer_ran turns false
// as soon as PeerDecode gives nothing for any pass at the point.
struct PointResult {
    int sent = 0;
    int ours = 0;
    int peer = 0;
    bool peer_ran = true;
};

// Running totals of audio length and wall-clock decode time. Dividing the first by the second
// gives how many times faster than real time the receiver decoded.
struct Timing {
    double audio_seconds = 0;
    double decode_seconds = 0;
};

// Every frame line the receiver gave, right or wrong, by the confidence of its least sure
// character: what a confidence means in frames right, and how many wrong frames would go
// out without a single character below the marking threshold.
class Calibration {
  public:
    // Ten bins, each 0.1 wide, over the confidence of a frame's least sure character.
    static constexpr int kBins = 10;

    explicit Calibration(bool show_wrong = false) : show_wrong_(show_wrong) {}

    // A frame counts as right when its text equals any sent line. Unlike CountExact, sent lines
    // are not used up, so a repeated right frame counts as right each time.
    void Add(const std::vector<std::string>& sent, const std::vector<ReceivedLine>& frames,
             double snr) {
        for (const ReceivedLine& frame : frames) {
            const float lowest = frame.LowestConfidence();
            const bool right = std::find(sent.begin(), sent.end(), frame.text) != sent.end();
            // The clamp puts a confidence of exactly 1.0 into the last bin instead of one past the
            // array. For example, 0.37 lands in bin 3 and 1.0 in bin 9.
            Bin& bin = bins_[std::min(kBins - 1, static_cast<int>(lowest * kBins))];
            ++bin.frames;
            bin.right += right ? 1 : 0;
            // A wrong frame with every character at or above kUncertainConfidence would go out
            // with no character marked as uncertain.
            if (!right && lowest >= kUncertainConfidence) {
                ++wrong_unmarked_;
                if (show_wrong_) {
                    ShowWrong(sent, frame, snr);
                }
            }
            wrong_ += right ? 0 : 1;
        }
    }

    // Bins that received no frames are skipped, so every printed share is divided by a nonzero
    // count.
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

    int Wrong() const { return wrong_; }
    int WrongUnmarked() const { return wrong_unmarked_; }

  private:
    struct Bin {
        int frames = 0;
        int right = 0;
    };

    // The wrong frame beside the sent line differing from it in the fewest characters.
    static void ShowWrong(const std::vector<std::string>& sent, const ReceivedLine& frame,
                          double snr) {
        // The distance is the difference in length plus the number of mismatched characters over
        // the shorter length. For example, "ABD" is at 1 from "ABC", and at 1 from "AB".
        const auto differences = [&](const std::string& line) {
            std::size_t count = line.size() > frame.text.size() ? line.size() - frame.text.size()
                                                                : frame.text.size() - line.size();
            for (std::size_t i = 0; i < std::min(line.size(), frame.text.size()); ++i) {
                count += line[i] != frame.text[i] ? 1 : 0;
            }
            return count;
        };
        const auto nearest = std::min_element(sent.begin(), sent.end(),
                                              [&](const std::string& a, const std::string& b) {
                                                  return differences(a) < differences(b);
                                              });
        std::printf("  unmarked wrong frame at %+.0f dB, %.1f s, lowest %.2f\n    heard %s\n", snr,
                    frame.start_seconds, frame.LowestConfidence(), frame.text.c_str());
        // If sent is empty, min_element returns end, so only the heard line is printed.
        if (nearest == sent.end()) {
            return;
        }
        std::printf("    sent  %s\n   ", nearest->c_str());
        // Each heard character that differs from the nearest sent line, or lies past its end, is
        // printed as position, heard character, sent character ('?' past the end) and confidence.
        for (std::size_t i = 0; i < frame.text.size() && i < frame.confidence.size(); ++i) {
            if (i >= nearest->size() || (*nearest)[i] != frame.text[i]) {
                std::printf(" %zu:%c<-%c %.2f", i, frame.text[i],
                            i < nearest->size() ? (*nearest)[i] : '?', frame.confidence[i]);
            }
        }
        std::printf("\n");
    }

    bool show_wrong_ = false;
    std::array<Bin, kBins> bins_{};
    int wrong_ = 0;
    int wrong_unmarked_ = 0;
};

// The audio is fed in blocks and finished frame lines are collected after each one. The timing
// covers constructing the receiver as well as decoding.
std::vector<ReceivedLine> ReceiveFrameLines(const std::vector<float>& samples, double rate,
                                            const Plan& plan, Timing& timing) {
    const auto start = std::chrono::steady_clock::now();
    Receiver receiver(rate, plan.latency);
    // In live mode, a block of rate / 50 samples is 20 ms, for example 441 samples at 22050 Hz.
    // Otherwise, fixed blocks of 4096 samples are used.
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
    // Finish is called after the last block so that anything the receiver still holds back is
    // handed out, and collect is called again to gather those lines.
    receiver.Finish();
    collect();
    timing.decode_seconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    timing.audio_seconds += static_cast<double>(samples.size()) / rate;
    return frames;
}

std::string SnrText(std::optional<double> snr) {
    if (!snr) {
        return "never";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%+.1f dB", *snr);
    return text;
}

// The same frame lines as ReceiveFrameLines, keeping only their text.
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
    // The settings are drawn from a generator seeded by the pass seed, so a given seed always
    // produces the same pass. The same seed also goes to the synthesizer.
    std::mt19937_64 random(seed);
    const auto between = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    PassSettings settings;
    // Synthesizing at the peer's rate lets the same audio go to PeerDecode without being
    // resampled.
    settings.sample_rate = kPeerSampleRate;
    settings.snr_db = snr;
    settings.frames = kFramesPerPass;
    settings.tone_hz = between(400, 1200);
    settings.call_sign_every = 5;
    settings.seed = seed;
    if (impaired) {
        settings.wpm = between(18, 25);
        settings.start_mid_frame = true;
        // About half of the impaired passes have no extra gap between frames, and the rest have a
        // gap of 1 to 5 s.
        settings.frame_gap_s = random() % 2 == 0 ? 0 : between(1, 5);
        // The drift direction is picked at random, and its size is drawn from 50 to 200 Hz.
        settings.impairments.drift_hz = (random() % 2 == 0 ? 1 : -1) * between(50, 200);
        settings.impairments.qsb_depth_db = between(10, 20);
        settings.impairments.qsb_hz = between(0.05, 0.5);
        settings.impairments.jitter = between(0.05, 0.15);
    }
    return settings;
}

// Changes a plain pass into one under a single condition.
using Condition = std::function<void(PassSettings&)>;

// Passes are added until at least frames_per_point frames have been sent. The seed comes from the
// SNR, the pass index and the impaired flag. For example, at -16 dB it is 84000 * 31 + pass_index,
// and impaired passes add 7777. A condition therefore changes the same base pass at every SNR.
PointResult RunPoint(double snr, bool impaired, const Plan& plan, Timing& timing,
                     Calibration& calibration, const Condition& condition = {}) {
    PointResult result;
    for (int pass_index = 0; result.sent < plan.frames_per_point; ++pass_index) {
        const auto seed = static_cast<std::uint64_t>(1000 * (snr + 100)) * 31 + pass_index +
                          (impaired ? 7777 : 0);
        PassSettings settings = PassFor(snr, impaired, seed);
        if (condition) {
            // The condition is applied after PassFor, so it overrides drawn values. For example,
            // "tone at 150 Hz" replaces the random tone.
            condition(settings);
        }
        const SynthesizedPass pass = SynthesizePass(settings);
        // Both decoders get the same band-limited audio, so neither hears noise that a real
        // receiver would have filtered out.
        const std::vector<float> audio = ReceiverAudio(pass.samples, settings.sample_rate);
        result.sent += static_cast<int>(pass.frames.size());
        const std::vector<ReceivedLine> heard =
            ReceiveFrameLines(audio, settings.sample_rate, plan, timing);
        // The calibration sees every frame line the receiver gave, including repeats and wrong
        // ones, before they are reduced to text.
        calibration.Add(pass.frames, heard, snr);
        std::vector<std::string> texts;
        for (const ReceivedLine& line : heard) {
            texts.push_back(line.text);
        }
        result.ours += CountExact(pass.frames, texts);
        if (const auto peer = PeerDecode(audio)) {
            result.peer += CountExact(pass.frames, Words(*peer));
        } else {
            result.peer_ran = false;
        }
    }
    return result;
}

// Runs 15 points from -16 dB to +12 dB in 2 dB steps, printing each row as soon as it is done. It
// then prints the halfway SNR for both decoders and the calibration gathered over the whole grid.
void RunGrid(const char* title, bool impaired, const Plan& plan, Timing& timing) {
    std::printf("\n%s (%d frames per point)\n", title, plan.frames_per_point);
    std::printf("| SNR dB | receiver | multimon-ng |\n|---:|---:|---:|\n");
    std::vector<double> snrs;
    std::vector<double> ours;
    std::vector<double> peer;
    bool peer_ran = true;
    Calibration calibration(plan.show_wrong);
    for (double snr = -16; snr <= 12; snr += 2) {
        const PointResult point = RunPoint(snr, impaired, plan, timing, calibration);
        snrs.push_back(snr);
        ours.push_back(static_cast<double>(point.ours) / point.sent);
        peer.push_back(static_cast<double>(point.peer) / point.sent);
        peer_ran = peer_ran && point.peer_ran;
        // The peer's share is rounded to a whole percent by adding 0.5 before truncating. The
        // temporary string lives until printf returns.
        std::printf("| %+.0f | %3.0f %% | %s |\n", snr, 100 * ours.back(),
                    point.peer_ran
                        ? (std::to_string(static_cast<int>(100 * peer.back() + 0.5)) + " %").c_str()
                        : "not run");
        std::fflush(stdout);
    }
    std::printf("half the frames at: receiver %s, multimon-ng %s\n",
                SnrText(HalfwaySnr(snrs, ours)).c_str(),
                peer_ran ? SnrText(HalfwaySnr(snrs, peer)).c_str() : "not run");
    calibration.Print(impaired ? "All impairments" : "White noise");
}

struct NamedCondition {
    const char* name;
    Condition apply;
};

// One condition at a time on the plain pass (20 WPM, a tone of 400-1200 Hz, white noise):
// the SNR at which half the frames come out exact, and how surely the wrong ones were heard.
void RunConditions(const Plan& plan, Timing& timing) {
    // Each condition is a change applied to the plain pass. An empty filter matches every name,
    // because finding an empty string always succeeds.
    const std::vector<NamedCondition> conditions = {
        {"plain pass", [](PassSettings&) {}},
        {"tone at 150 Hz", [](PassSettings& s) { s.tone_hz = 150; }},
        {"tone at 2200 Hz", [](PassSettings& s) { s.tone_hz = 2200; }},
        {"tone at 2900 Hz", [](PassSettings& s) { s.tone_hz = 2900; }},
        {"carrier 50 Hz away, tone's level",
         [](PassSettings& s) { s.impairments.carrier_offset_hz = 50; }},
        {"carrier 100 Hz away, tone's level",
         [](PassSettings& s) { s.impairments.carrier_offset_hz = -100; }},
        {"second CW signal 150 Hz away, equal",
         [](PassSettings& s) { s.impairments.neighbour_offset_hz = 150; }},
        {"second CW signal 150 Hz away, +6 dB",
         [](PassSettings& s) {
             s.impairments.neighbour_offset_hz = -150;
             s.impairments.neighbour_db = 6;
         }},
        {"10 WPM", [](PassSettings& s) { s.wpm = 10; }},
        {"12 WPM", [](PassSettings& s) { s.wpm = 12; }},
        {"30 WPM", [](PassSettings& s) { s.wpm = 30; }},
        {"40 WPM", [](PassSettings& s) { s.wpm = 40; }},
        {"jitter 20 %", [](PassSettings& s) { s.impairments.jitter = 0.2; }},
        {"fading 18 dB at 0.2 Hz",
         [](PassSettings& s) {
             s.impairments.qsb_depth_db = 18;
             s.impairments.qsb_hz = 0.2;
         }},
        {"fading 18 dB, drift 150 Hz, jitter 20 %",
         [](PassSettings& s) {
             s.impairments.qsb_depth_db = 18;
             s.impairments.qsb_hz = 0.2;
             s.impairments.drift_hz = 150;
             s.impairments.jitter = 0.2;
         }},
    };
    std::printf("\nSingle conditions (%d frames per point): SNR for half the frames exact\n",
                plan.frames_per_point);
    std::printf(
        "| condition | receiver | multimon-ng | wrong frames | of them unmarked |\n"
        "|---|---:|---:|---:|---:|\n");
    std::vector<std::pair<std::string, Calibration>> calibrations;
    for (const NamedCondition& condition : conditions) {
        if (std::string(condition.name).find(plan.condition_filter) == std::string::npos) {
            continue;
        }
        std::vector<double> snrs;
        std::vector<double> ours;
        std::vector<double> peer;
        bool peer_ran = true;
        Calibration calibration(plan.show_wrong);
        int clear_points = 0;
        // Starting at -14 dB, the scan stops after two points in a row where the receiver, and the
        // peer if it ran, both reach 90 %. Any point below that resets the count. For example,
        // reaching 90 % at +2 and +4 dB stops the scan before +6 dB.
        for (double snr = -14; snr <= 12 && clear_points < 2; snr += 2) {
            const PointResult point =
                RunPoint(snr, false, plan, timing, calibration, condition.apply);
            snrs.push_back(snr);
            ours.push_back(static_cast<double>(point.ours) / point.sent);
            peer.push_back(static_cast<double>(point.peer) / point.sent);
            peer_ran = peer_ran && point.peer_ran;
            // Well past both halfway points, nothing more is learned.
            clear_points =
                ours.back() >= 0.9 && (!peer_ran || peer.back() >= 0.9) ? clear_points + 1 : 0;
        }
        std::printf("| %s | %s | %s | %d | %d |\n", condition.name,
                    SnrText(HalfwaySnr(snrs, ours)).c_str(),
                    peer_ran ? SnrText(HalfwaySnr(snrs, peer)).c_str() : "not run",
                    calibration.Wrong(), calibration.WrongUnmarked());
        std::fflush(stdout);
        // Each calibration is kept so that its table is printed after the summary table rather
        // than in the middle of it.
        calibrations.emplace_back(condition.name, calibration);
    }
    for (const auto& [name, calibration] : calibrations) {
        calibration.Print(name.c_str());
    }
}

// The number of hours is noise_hours truncated to a whole number. Each hour is 3600 s of noise at
// 8000 Hz with its own seed, and every frame line decoded from it counts as false.
void RunNoise(const Plan& plan, Timing& timing) {
    int false_frames = 0;
    const int hours = static_cast<int>(plan.noise_hours);
    // Noise gets its own timing so that its real-time factor can be printed separately. Its totals
    // are then added to the caller's.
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

// Unknown arguments are ignored. --conditions takes the next argument as its filter unless that
// argument starts with '-'.
int main(int argc, char** argv) {
    selvano::Plan plan;
    for (int a = 1; a < argc; ++a) {
        if (std::strcmp(argv[a], "--quick") == 0) {
            plan.frames_per_point = 10;
            plan.noise_hours = 1;
        } else if (std::strcmp(argv[a], "--show-wrong") == 0) {
            plan.show_wrong = true;
        } else if (std::strcmp(argv[a], "--live") == 0) {
            plan.latency = selvano::Latency::Live;
        } else if (std::strcmp(argv[a], "--conditions") == 0) {
            plan.conditions_only = true;
            if (a + 1 < argc && argv[a + 1][0] != '-') {
                plan.condition_filter = argv[++a];
            }
        }
    }
    selvano::Timing conditions;
    // With --conditions, only the table of single conditions is run, and its timing is never
    // printed.
    if (plan.conditions_only) {
        selvano::RunConditions(plan, conditions);
        return 0;
    }
    selvano::Timing passes;
    selvano::RunGrid("White noise, 20 WPM: frames decoded exactly", false, plan, passes);
    selvano::Timing impaired;
    selvano::RunGrid(
        "All impairments (QSB 10-20 dB at 0.05-0.5 Hz, drift 50-200 Hz, jitter 5-15 %, "
        "18-25 WPM, start mid-frame, word space or seconds between frames)",
        true, plan, impaired);
    selvano::RunConditions(plan, conditions);
    selvano::Timing noise;
    selvano::RunNoise(plan, noise);
    // The printed speed covers the two grids only, not the condition or noise runs.
    std::printf("\nreceiver speed on passes (one core, 22050 Hz input): %.0fx real time\n",
                (passes.audio_seconds + impaired.audio_seconds) /
                    (passes.decode_seconds + impaired.decode_seconds));
    return 0;
}
