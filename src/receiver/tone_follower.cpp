#include "receiver/tone_follower.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace selvano {

namespace {

constexpr double kBinHz = 8;  // the spectra resolve about this finely
constexpr double kHopSeconds = 0.05;
constexpr double kAveragingSeconds = 3;  // of the spectra that find the tone
constexpr double kNoiseSeconds = 2;      // of the noise floor
constexpr double kDelaySeconds = 1.5;
constexpr double kNoiseBesideHz = 400;  // the floor is measured within this of the tone...
constexpr double kNoiseClearHz = 60;    // ...but not this close to it
// Each bin's power is also followed at this quantile, moving by this factor per spectrum:
// a keyed tone is often near the floor, a steady carrier never.
constexpr float kLowQuantile = 0.1F;
constexpr float kLowStep = 0.05F;
// Keying puts at least this share of a bin's power above the low quantile; noise alone
// about nine tenths, a steady carrier over the noise little.
constexpr float kKeyedShare = 0.3F;
// A peak this far above the floor in the averaged spectrum counts as the tone.
constexpr double kToneOverFloor = 1.6;
// A peak this far above it is the tone beyond doubt (noise averaged over seconds never
// comes near): the follower then holds to it, following its drift within this reach, until
// it has not been heard so clearly for this long (the end of a pass; a gap between frames
// or a fade is far shorter).
constexpr double kHoldOverFloor = 3;
constexpr double kHoldReachHz = 30;
constexpr double kHoldSeconds = 15;
// Another follower's tone is kept this far away: beyond the skirts of its keying.
constexpr double kAvoidHz = 80;
// A signal beside it this much weaker is heard by its follower well enough; further out,
// fast keying's sidebands are this strong.
constexpr float kAvoidedShare = 0.03F;
// Noise weaker than this (per sample, full scale 1: 140 dB below it, far under the
// quantisation of 24-bit audio) is digital silence.
constexpr float kSilentVariance = 1e-14F;
// So many exact zeros in a row are digital silence: noise of even a bit or two of the
// quantisation holds a few zeros in a row, never this many.
constexpr std::size_t kSilentRun = 32;

}  // namespace

double HighestToneHz(double sample_rate) {
    return std::min(kHighestToneHz, 0.4 * sample_rate);
}

ToneFollower::ToneFollower(double sample_rate)
    : rate_(sample_rate),
      step_samples_(std::max<std::size_t>(
          1, static_cast<std::size_t>(std::lround(sample_rate * kStepSeconds)))),
      step_seconds_(static_cast<double>(step_samples_) / sample_rate),
      fft_(PowerOfTwoAtLeast(sample_rate / kBinHz)),
      hop_(static_cast<std::size_t>(sample_rate * kHopSeconds)),
      window_(HannWindow(fft_.Size())),
      recent_(fft_.Size(), 0.0F),
      spectrum_(fft_.Size()),
      power_(fft_.Size() / 2, 0.0F),
      low_(fft_.Size() / 2, 0.0F),
      delay_(static_cast<std::size_t>(sample_rate * kDelaySeconds), 0.0F) {
    for (float weight : window_) {
        window_energy_ += weight * weight;
    }
    const double hop_seconds = static_cast<double>(hop_) / sample_rate;
    smoothing_ = static_cast<float>(1 - std::exp(-hop_seconds / kAveragingSeconds));
    noise_smoothing_ = static_cast<float>(1 - std::exp(-hop_seconds / kNoiseSeconds));
    averaging_ = static_cast<std::size_t>(kAveragingSeconds / hop_seconds);
    scratch_.reserve(power_.size());
}

double ToneFollower::DelaySeconds() const {
    return static_cast<double>(delay_.size()) / rate_;
}

void ToneFollower::Process(std::span<const float> samples, std::vector<KeyingStep>& out) {
    const std::size_t n = recent_.size();
    for (float sample : samples) {
        recent_[recent_at_] = sample;
        recent_at_ = (recent_at_ + 1) % n;
        zero_run_ = sample == 0 ? zero_run_ + 1 : 0;
        since_silence_ = zero_run_ >= kSilentRun ? 0 : since_silence_ + 1;
        if (++since_analysis_ >= hop_) {
            since_analysis_ = 0;
            // Digital silence (an idle input, a muted receiver, squelch) tells nothing of
            // the noise or the tone, and a spectrum partly over it shows too little noise:
            // the estimates are held as they were, so that the audio after it is measured
            // against the noise heard before, or the first noise heard.
            if (since_silence_ >= n) {
                Analyse();
            }
        }
        const float delayed = delay_[delay_at_];
        delay_[delay_at_] = sample;
        delay_at_ = (delay_at_ + 1) % delay_.size();
        if (delay_filled_ < delay_.size()) {
            ++delay_filled_;
        } else {
            Mix(delayed, out);
        }
    }
}

void ToneFollower::Flush(std::vector<KeyingStep>& out) {
    const std::size_t size = delay_.size();
    const std::size_t first = (delay_at_ + size - delay_filled_) % size;
    for (std::size_t i = 0; i < delay_filled_; ++i) {
        Mix(delay_[(first + i) % size], out);
    }
    delay_filled_ = 0;
}

void ToneFollower::ShortenDelay(double seconds, std::vector<KeyingStep>& out) {
    const std::size_t size = delay_.size();
    const auto shorter =
        std::clamp<std::size_t>(static_cast<std::size_t>(rate_ * seconds), 1, size);
    const std::size_t first = (delay_at_ + size - delay_filled_) % size;
    const std::size_t kept = std::min(delay_filled_, shorter);
    for (std::size_t i = 0; i < delay_filled_ - kept; ++i) {
        Mix(delay_[(first + i) % size], out);
    }
    std::vector<float> held(shorter, 0.0F);
    for (std::size_t i = 0; i < kept; ++i) {
        held[i] = delay_[(first + delay_filled_ - kept + i) % size];
    }
    delay_ = std::move(held);
    delay_filled_ = kept;
    delay_at_ = kept % shorter;
}

void ToneFollower::Analyse() {
    const std::size_t n = recent_.size();
    for (std::size_t i = 0; i < n; ++i) {
        spectrum_[i] = recent_[(recent_at_ + i) % n] * window_[i];
    }
    fft_.Transform(spectrum_);
    const double bin_hz = rate_ / static_cast<double>(n);
    const auto bin_of = [&](double hz) {
        const double last_bin = static_cast<double>(power_.size() - 2);
        return static_cast<std::size_t>(std::clamp(hz / bin_hz, 1.0, last_bin));
    };

    // The noise floor: the median power beside the tone (or across the band before the
    // tone is known); the median of an exponentially distributed power is ln 2 of its mean.
    const double highest = HighestToneHz(rate_);
    const double centre = tone_hz_ > 0 ? tone_hz_ : (kLowestToneHz + highest) / 2;
    const double reach = tone_hz_ > 0 ? kNoiseBesideHz : (highest - kLowestToneHz) / 2;
    scratch_.clear();
    for (std::size_t b = bin_of(centre - reach); b <= bin_of(centre + reach); ++b) {
        if (std::abs(static_cast<double>(b) * bin_hz - centre) > kNoiseClearHz || tone_hz_ == 0) {
            scratch_.push_back(std::norm(spectrum_[b]));
        }
    }
    if (scratch_.empty()) {
        return;
    }
    const auto middle = scratch_.begin() + static_cast<std::ptrdiff_t>(scratch_.size() / 2);
    std::nth_element(scratch_.begin(), middle, scratch_.end());
    const float variance = *middle / std::numbers::ln2_v<float> / window_energy_;
    if (!(variance > kSilentVariance)) {
        return;  // silence too, but for one not quite zero
    }
    const bool first = tone_hz_ == 0 && noise_variance_ == 0;
    const float rise = std::exp(kLowStep * kLowQuantile);
    const float fall = std::exp(-kLowStep * (1 - kLowQuantile));
    // Until the averaging time is full, the spectra so far are averaged alike: one
    // spectrum's noise peaks would otherwise stand out for seconds.
    averaged_ = std::min(averaged_ + 1, averaging_);
    const float smoothing = std::max(smoothing_, 1.0F / static_cast<float>(averaged_));
    for (std::size_t b = 0; b < power_.size(); ++b) {
        const float p = std::norm(spectrum_[b]);
        power_[b] = first ? p : power_[b] + smoothing * (p - power_[b]);
        low_[b] = first || !(low_[b] > 0) ? p : low_[b] * (p < low_[b] ? fall : rise);
    }
    noise_variance_ = noise_variance_ == 0
                          ? variance
                          : noise_variance_ + noise_smoothing_ * (variance - noise_variance_);

    // The tone: the bin of the averaged spectrum with the most power above its own low
    // quantile (keyed power), refined between bins. A bin whose power seldom leaves that
    // quantile holds a steady carrier, which is never the tone, not even before the tone
    // is found: mixed there, the carrier would sound as one long key-down.
    // Held, only the bins near the tone are looked at: a second station, even a louder
    // one, never takes the follower away from the signal it follows in mid-frame.
    const auto keyed = [&](std::size_t b) { return power_[b] - std::min(low_[b], power_[b]); };
    const auto avoided = [&](double hz) {
        return avoided_hz_ > 0 && std::abs(hz - avoided_hz_) < kAvoidHz;
    };
    if (hold_ > 0 && avoided(tone_hz_)) {
        hold_ = 0;
    }
    const double lowest_hz = hold_ > 0 ? tone_hz_ - kHoldReachHz : kLowestToneHz;
    const double highest_hz = hold_ > 0 ? tone_hz_ + kHoldReachHz : highest;
    // Beside an avoided tone, only a signal of its own is followed: the strongest bin for
    // half the avoided reach either side, never the skirt of the avoided signal's keying,
    // and not far weaker than the avoided signal, where its keying's sidebands lie.
    const float avoided_power = avoided_hz_ > 0 ? power_[bin_of(avoided_hz_)] : 0;
    const auto own_signal = [&](std::size_t b) {
        if (avoided_hz_ == 0) {
            return true;
        }
        const double hz = static_cast<double>(b) * bin_hz;
        if (avoided(hz) || power_[b] < kAvoidedShare * avoided_power) {
            return false;
        }
        const std::size_t last = bin_of(hz + kAvoidHz / 2);
        for (std::size_t other = bin_of(hz - kAvoidHz / 2); other <= last; ++other) {
            if (power_[other] > power_[b]) {
                return false;
            }
        }
        return true;
    };
    std::size_t peak = 0;
    for (std::size_t b = bin_of(lowest_hz); b <= bin_of(highest_hz); ++b) {
        if (keyed(b) >= kKeyedShare * power_[b] && (peak == 0 || keyed(b) > keyed(peak)) &&
            own_signal(b)) {
            peak = b;
        }
    }
    hold_ = hold_ > 0 ? hold_ - 1 : 0;
    const float floor = noise_variance_ * window_energy_;
    if (peak == 0 || (power_[peak] < kToneOverFloor * floor && tone_hz_ > 0)) {
        return;  // only noise here now (a pause): keep following the last tone
    }
    // Held only once the spectrum is averaged over its full time: a single spectrum's noise
    // often peaks that high.
    if (power_[peak] >= kHoldOverFloor * floor && averaged_ >= averaging_) {
        hold_ = static_cast<std::size_t>(kHoldSeconds / (static_cast<double>(hop_) / rate_));
    }
    const float left = power_[peak - 1];
    const float right = power_[peak + 1];
    const float curvature = left - 2 * power_[peak] + right;
    const double offset = curvature < 0 ? 0.5 * (left - right) / curvature : 0;
    tone_hz_ = (static_cast<double>(peak) + std::clamp(offset, -0.5, 0.5)) * bin_hz;
}

void ToneFollower::Mix(float sample, std::vector<KeyingStep>& out) {
    phase_ += 2 * std::numbers::pi * tone_hz_ / rate_;
    if (phase_ > 2 * std::numbers::pi) {
        phase_ -= 2 * std::numbers::pi;
    }
    step_sum_ += static_cast<double>(sample) * std::polar(1.0, -phase_);
    if (++step_count_ == step_samples_) {
        const double count = static_cast<double>(step_samples_);
        out.push_back(
            {std::complex<float>(step_sum_ / count), static_cast<float>(noise_variance_ / count)});
        step_sum_ = {};
        step_count_ = 0;
    }
}

}  // namespace selvano
