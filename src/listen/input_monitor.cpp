/*
 * Keeps the latest samples in a ring buffer and gives two readings: the loudest short-term power
 * since the last TakeLevel, in decibels, and a row of spectrum values around a chosen frequency.
 * Push feeds both; TakeLevel resets the peak, while Row leaves the samples unchanged.
 */
#include "listen/input_monitor.h"

#include <algorithm>
#include <cmath>

namespace selvano {

namespace {

constexpr double kBinHz = 5;  // the spectrum resolves about this finely
constexpr double kLevelSliceSeconds = 0.02;
constexpr double kSilenceDb = -120;

double Decibels(double power) {
    return power > 0 ? std::max(kSilenceDb, 10 * std::log10(power)) : kSilenceDb;
}

}  // namespace

InputMonitor::InputMonitor(double sample_rate)
    : rate_(sample_rate),
      fft_(PowerOfTwoAtLeast(sample_rate / kBinHz)),
      window_(HannWindow(fft_.Size())),
      recent_(fft_.Size(), 0.0F),
      spectrum_(fft_.Size()),
      slice_(std::max<std::size_t>(1, static_cast<std::size_t>(sample_rate * kLevelSliceSeconds))) {
    for (float weight : window_) {
        window_gain_ += weight;
    }
}

void InputMonitor::Push(std::span<const float> samples) {
    const std::size_t n = recent_.size();
    for (float sample : samples) {
        // recent_at_ stays on the slot after the newest sample, which is the oldest one and the
        // next to be overwritten.
        recent_[recent_at_] = sample;
        recent_at_ = (recent_at_ + 1) % n;
        level_sum_ += static_cast<double>(sample) * sample;
        if (++level_count_ == slice_) {
            loudest_ = std::max(loudest_, level_sum_ / static_cast<double>(slice_));
            level_sum_ = 0;
            level_count_ = 0;
        }
    }
}

double InputMonitor::TakeLevel() {
    // A full-scale sine has a mean power of one half.
    const double level = Decibels(2 * loudest_);
    loudest_ = 0;
    return level;
}

SpectrumRow InputMonitor::Row(double centre_hz) {
    const std::size_t n = recent_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Starting at recent_at_ puts samples oldest first, in the window's order.
        spectrum_[i] = recent_[(recent_at_ + i) % n] * window_[i];
    }
    fft_.Transform(spectrum_);
    SpectrumRow row;
    row.low_hz = std::max(0.0, centre_hz - kSpanHz);
    row.high_hz = std::min(rate_ / 2, row.low_hz + 2 * kSpanHz);
    const double bin_hz = rate_ / static_cast<double>(n);
    // A sine of full amplitude at a bin's centre reads 0 dB.
    const double full = window_gain_ * window_gain_ / 4;
    for (std::size_t v = 0; v < kRowValues; ++v) {
        const double hz = row.low_hz + (row.high_hz - row.low_hz) * static_cast<double>(v) /
                                           static_cast<double>(kRowValues - 1);
        // Each frequency takes its nearest bin, capped at the Nyquist bin n/2.
        const auto bin = std::min(n / 2, static_cast<std::size_t>(std::lround(hz / bin_hz)));
        row.power.push_back(static_cast<float>(Decibels(std::norm(spectrum_[bin]) / full)));
    }
    return row;
}

}  // namespace selvano
