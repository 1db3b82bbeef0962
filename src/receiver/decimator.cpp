/*
 * Decimates by an integer factor. The constructor picks the factor as the input rate over 8 kHz
 * rounded down and designs one low-pass filter for it. Process runs that filter only at every
 * factor-th input position, carrying the filter's tail of inputs in history_ between calls so that
 * blocks of any size join without a seam. Below 16 kHz the factor is 1 and samples pass through
 * unfiltered.
 */
#include "receiver/decimator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace selvano {

namespace {

constexpr double kTargetRate = 8000;
// The pass band reaches past the highest tone; what aliases lands above it.
constexpr double kCutoffHz = 3400;
constexpr double kTransitionHz = 600;

}  // namespace

std::vector<float> LowPassTaps(double rate, double cutoff_hz, double transition_hz) {
    // A Blackman window's transition band is about 5.5 rate / length wide.
    auto length = static_cast<std::size_t>(std::ceil(5.5 * rate / transition_hz)) | 1U;
    std::vector<float> taps(length);
    const double middle = static_cast<double>(length - 1) / 2;
    const double cutoff = cutoff_hz / rate;
    double sum = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const double x = static_cast<double>(i) - middle;
        const double sinc =
            x == 0 ? 2 * cutoff
                   : std::sin(2 * std::numbers::pi * cutoff * x) / (std::numbers::pi * x);
        const double w =
            2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(length - 1);
        const double window = 0.42 - 0.5 * std::cos(w) + 0.08 * std::cos(2 * w);
        taps[i] = static_cast<float>(sinc * window);
        sum += sinc * window;
    }
    // Dividing by the sum gives unity gain at 0 Hz.
    for (float& tap : taps) {
        tap = static_cast<float>(tap / sum);
    }
    return taps;
}

// Example: 48 kHz gives factor 6 and exactly 8 kHz; 44.1 kHz gives 5 and 8820 Hz.
Decimator::Decimator(double input_rate)
    : factor_(std::max(1, static_cast<int>(input_rate / kTargetRate))),
      output_rate_(input_rate / factor_) {
    if (factor_ > 1) {
        taps_ = LowPassTaps(input_rate, kCutoffHz, kTransitionHz);
        // The taps-1 leading zeros let the first output use the first input as its newest sample.
        history_.assign(taps_.size() - 1, 0.0F);
    }
}

void Decimator::Process(std::span<const float> input, std::vector<float>& out) {
    if (factor_ == 1) {
        out.insert(out.end(), input.begin(), input.end());
        return;
    }
    history_.insert(history_.end(), input.begin(), input.end());
    const std::size_t taps = taps_.size();
    // Each output needs a full window starting at phase_; phase_ then steps by the factor, which
    // is where samples are dropped.
    while (phase_ + taps <= history_.size()) {
        const float* x = history_.data() + phase_;
        float sum = 0;
        for (std::size_t i = 0; i < taps; ++i) {
            sum += taps_[i] * x[i];
        }
        out.push_back(sum);
        phase_ += static_cast<std::size_t>(factor_);
    }
    // Keep what the next outputs still need.
    const std::size_t keep_from = std::min(phase_, history_.size());
    history_.erase(history_.begin(), history_.begin() + static_cast<std::ptrdiff_t>(keep_from));
    phase_ -= keep_from;
}

}  // namespace selvano
