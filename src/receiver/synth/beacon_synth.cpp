/*
 * Builds test audio with a known answer: random frame lines are keyed into timed key-down
 * intervals by a jittered Morse keyer, and each sample then mixes the keyed tone, optional fading,
 * drift, carrier and neighbour station, and Gaussian noise. Keying times come first and sample
 * synthesis second, because KeyLevel walks the finished mark list forward in time. Two generators
 * are used: the pass's own, which draws jitter, the cut point, phases and noise, and a second one,
 * which draws only what else is on the air.
 */
#include "receiver/synth/beacon_synth.h"

#include <cmath>
#include <numbers>
#include <random>

#include "decoder/frame_format.h"
#include "receiver/morse_code.h"

namespace selvano {

namespace {

constexpr double kNoiseBandwidthHz = 2500;
constexpr double kToneAmplitude = 0.25;
// A mark shorter than twice this never reaches full level.
constexpr double kEdgeSeconds = 0.004;  // raised-cosine key edges, as a keyer shapes them
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Key-down intervals in seconds.
struct KeyDown {
    double start;
    double end;
};

class Keyer {
  public:
    Keyer(double unit_s, double jitter, std::mt19937_64& random)
        : unit_s_(unit_s), jitter_(jitter), random_(random) {}

    // A space is never keyed. It only makes the following gap a word gap, because the gap before
    // each character looks at the previous character alone. Marks within a character are one unit
    // apart.
    void Text(const std::string& text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == ' ') {
                continue;
            }
            if (i > 0) {
                Gap(text[i - 1] == ' ' ? kWordGapUnits : kCharacterGapUnits);
            }
            const MorseShape shape = MorseShapeOf(text[i]);
            for (int m = 0; m < shape.mark_count; ++m) {
                if (m > 0) {
                    Gap(1);
                }
                const MorseMark& mark = shape.marks[static_cast<std::size_t>(m)];
                const double start = at_;
                at_ += Length(mark.end - mark.start);
                marks_.push_back({start, at_});
            }
        }
    }
    void Gap(double units) { at_ += Length(units); }
    void Silence(double seconds) { at_ += seconds; }
    double Now() const { return at_; }
    const std::vector<KeyDown>& Marks() const { return marks_; }

  private:
    // Each call draws a fresh factor in [1 - jitter, 1 + jitter]. With no jitter, nothing is
    // drawn, so the generator's sequence is left for the draws that follow.
    double Length(double units) {
        std::uniform_real_distribution<double> spread(-jitter_, jitter_);
        return units * unit_s_ * (1 + (jitter_ > 0 ? spread(random_) : 0));
    }

    double unit_s_;
    double jitter_;
    std::mt19937_64& random_;
    double at_ = 0;
    std::vector<KeyDown> marks_;
};

// Noise variance is the tone's power A²/2 over the linear SNR, spread over the whole band up to
// Nyquist. At 8000 Hz and 20 dB: 0.03125 / 100 / 0.625 = 0.0005, a sigma of about 0.0224.
double NoiseSigma(const PassSettings& settings) {
    const double tone_power = kToneAmplitude * kToneAmplitude / 2;
    const double band_share = kNoiseBandwidthHz / (settings.sample_rate / 2);
    return std::sqrt(tone_power / std::pow(10.0, settings.snr_db / 10) / band_share);
}

// Key envelope at time t: 1 key down, 0 key up, raised-cosine edges inside each mark.
double KeyLevel(const std::vector<KeyDown>& marks, std::size_t& next, double t) {
    // next only moves forward, so t must not decrease between calls with the same counter.
    while (next < marks.size() && marks[next].end < t) {
        ++next;
    }
    if (next == marks.size() || t < marks[next].start) {
        return 0;
    }
    const double from_edge = std::min(t - marks[next].start, marks[next].end - t);
    if (from_edge >= kEdgeSeconds) {
        return 1;
    }
    // The ramp runs from 0 at a mark's edge to 1 at kEdgeSeconds inside it.
    return 0.5 - 0.5 * std::cos(std::numbers::pi * from_edge / kEdgeSeconds);
}

}  // namespace

std::vector<std::string> MakeFrameLines(int count, const std::string& header, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int> hex(0, 15);
    std::uniform_int_distribution<std::uint32_t> start_time(0x10000, 0x3FFFF);
    std::uint32_t time = start_time(random);
    std::vector<std::string> lines;
    for (int n = 0; n < count; ++n) {
        std::string line(kFrameLineLength, '0');
        line.replace(0, header.size(), header);
        for (const FrameField& field : kFrameFields) {
            // Field positions are 1-based.
            const auto at = static_cast<std::size_t>(field.first - 1);
            const auto length = static_cast<std::size_t>(field.length);
            if (field.conversion == Conversion::DecimalDigit) {
                // Decimal fields get a digit from 0 to 2.
                line[at] = static_cast<char>('0' + hex(random) % 3);
            } else if (length == 8) {
                char digits[9];
                // Eight-character fields hold the time counter as uppercase hex.
                std::snprintf(digits, sizeof digits, "%08X", time);
                line.replace(at, length, digits);
            } else if (length == 2) {
                // Housekeeping readings sit in a narrow range: a steady first digit.
                line[at] = kHexDigits[field.slot % 2 == 0 ? 8 + hex(random) % 5 : hex(random) % 2];
                line[at + 1] = kHexDigits[hex(random)];
            } else {
                line[at] = kHexDigits[hex(random) % 3];
            }
        }
        // Everything from position 23 to the end is overwritten with random hex, whatever the
        // fields wrote there.
        for (std::size_t at = 23; at < line.size(); ++at) {
            line[at] = kHexDigits[hex(random)];
        }
        // The counter moves on by 25 to 34 per line.
        time += 25 + static_cast<std::uint32_t>(hex(random) % 10);
        lines.push_back(line);
    }
    return lines;
}

SynthesizedPass SynthesizePass(const PassSettings& settings) {
    std::mt19937_64 random(settings.seed);
    SynthesizedPass pass;
    // With start_mid_frame, one extra line is made; it is keyed first and then dropped from the
    // answer.
    const std::vector<std::string> lines =
        MakeFrameLines(settings.frames + (settings.start_mid_frame ? 1 : 0), settings.header,
                       settings.seed * 7919 + 13);
    // One unit lasts 1.2 / wpm seconds: 60 ms at 20 wpm.
    Keyer keyer(1.2 / settings.wpm, settings.impairments.jitter, random);
    keyer.Silence(settings.lead_s);
    double cut = 0;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (n > 0) {
            if (settings.frame_gap_s > 0) {
                keyer.Silence(settings.frame_gap_s);
            } else {
                keyer.Gap(kWordGapUnits);
            }
        }
        // This fires on lines every-1, 2·every-1 and so on. That count includes a dropped first
        // line.
        if (settings.stray_dot_every > 0 &&
            n % settings.stray_dot_every ==
                static_cast<std::size_t>(settings.stray_dot_every - 1)) {
            keyer.Text("E");
            keyer.Gap(kCharacterGapUnits);
        }
        const double frame_start = keyer.Now();
        keyer.Text(lines[n]);
        if (settings.start_mid_frame && n == 0) {
            std::uniform_real_distribution<double> inside(0.2, 0.8);
            // Samples start at cut, which is lead_s before a point 20 to 80 % into the dropped
            // line. The recording therefore opens inside that line's keying, and all time before
            // cut is cut off.
            cut = frame_start + (keyer.Now() - frame_start) * inside(random) - settings.lead_s;
            continue;
        }
        pass.frames.push_back(lines[n]);
        pass.text += lines[n] + "\n";
        const int done = static_cast<int>(pass.frames.size());
        // This counts complete frames only, so a dropped line never triggers a call sign.
        if (settings.call_sign_every > 0 && done % settings.call_sign_every == 0) {
            keyer.Gap(kWordGapUnits);
            keyer.Text("HK DE SELVANO2");
            pass.text += "HK DE SELVANO2\n";
        }
    }
    keyer.Silence(settings.lead_s);

    const double rate = settings.sample_rate;
    // Covers the keyer's timeline from cut to the end of the trailing silence.
    const auto count = static_cast<std::size_t>((keyer.Now() - cut) * rate);
    pass.samples.resize(count);
    std::normal_distribution<double> noise(0, NoiseSigma(settings));
    const PassImpairments& impairments = settings.impairments;
    const double duration = keyer.Now() - cut;
    std::uniform_real_distribution<double> phase_start(0, 2 * std::numbers::pi);
    double phase = phase_start(random);
    const double qsb_phase = phase_start(random);
    // Fading moves the tone's power around its mean, which the SNR describes.
    double mean_fade_power = 1;
    // Averages the fading power gain over one cycle of the raised-cosine dip. fade_scale then
    // lifts the gain so that the mean tone power stays the one the SNR sets.
    if (impairments.qsb_depth_db > 0) {
        constexpr int kPoints = 1000;
        mean_fade_power = 0;
        for (int p = 0; p < kPoints; ++p) {
            const double dip = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * p / kPoints);
            mean_fade_power += std::pow(10.0, -impairments.qsb_depth_db * dip / 10) / kPoints;
        }
    }
    const double fade_scale = 1 / std::sqrt(mean_fade_power);
    // What else is on the air comes from a generator of its own, so that a pass with it
    // keys and fades as the same pass without it.
    std::mt19937_64 other_random(settings.seed * 104729 + 7);
    const double carrier_amplitude = kToneAmplitude * std::pow(10.0, impairments.carrier_db / 20);
    double carrier_phase = phase_start(other_random);
    Keyer neighbour(1.2 / (settings.wpm * 1.15), 0.05, other_random);
    if (impairments.neighbour_offset_hz != 0) {
        std::uniform_int_distribution<int> letter(0, 25);
        neighbour.Silence(0.3);
        // Groups are keyed until they cover the keyer's whole timeline, up to its end.
        while (neighbour.Now() < duration + cut) {
            std::string group;
            for (int c = 0; c < 5; ++c) {
                group += static_cast<char>('A' + letter(other_random));
            }
            neighbour.Text(group);
            neighbour.Gap(kWordGapUnits);
        }
    }
    const double neighbour_amplitude =
        kToneAmplitude * std::pow(10.0, impairments.neighbour_db / 20);
    double neighbour_phase = phase_start(other_random);
    std::size_t next_neighbour_mark = 0;
    std::size_t next_mark = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = cut + static_cast<double>(i) / rate;
        // The frequency goes linearly from tone_hz - drift/2 at the first sample to tone_hz +
        // drift/2 at the last.
        const double frequency =
            settings.tone_hz +
            impairments.drift_hz * (static_cast<double>(i) / rate / duration - 0.5);
        phase += 2 * std::numbers::pi * frequency / rate;
        if (phase > 2 * std::numbers::pi) {
            phase -= 2 * std::numbers::pi;
        }
        double gain = 1;
        if (impairments.qsb_depth_db > 0) {
            const double dip =
                0.5 - 0.5 * std::cos(2 * std::numbers::pi * impairments.qsb_hz * t + qsb_phase);
            gain = fade_scale * std::pow(10.0, -impairments.qsb_depth_db * dip / 20);
        }
        double tone =
            kToneAmplitude * gain * KeyLevel(keyer.Marks(), next_mark, t) * std::sin(phase);
        if (impairments.carrier_offset_hz != 0) {
            carrier_phase +=
                2 * std::numbers::pi * (settings.tone_hz + impairments.carrier_offset_hz) / rate;
            tone += carrier_amplitude * std::sin(std::fmod(carrier_phase, 2 * std::numbers::pi));
        }
        if (impairments.neighbour_offset_hz != 0) {
            neighbour_phase +=
                2 * std::numbers::pi * (settings.tone_hz + impairments.neighbour_offset_hz) / rate;
            tone += neighbour_amplitude * KeyLevel(neighbour.Marks(), next_neighbour_mark, t) *
                    std::sin(std::fmod(neighbour_phase, 2 * std::numbers::pi));
        }
        // One noise draw per sample from the pass's generator, in sample order.
        pass.samples[i] = static_cast<float>(tone + noise(random));
    }
    return pass;
}

// Uses the same seed and sigma as the pass, so its noise draws follow the same sequence. The
// sample count is truncated to a whole number.
std::vector<float> SynthesizeNoise(double seconds, const PassSettings& settings) {
    std::mt19937_64 random(settings.seed);
    std::normal_distribution<double> noise(0, NoiseSigma(settings));
    std::vector<float> samples(static_cast<std::size_t>(seconds * settings.sample_rate));
    for (float& sample : samples) {
        sample = static_cast<float>(noise(random));
    }
    return samples;
}

}  // namespace selvano
