// First stage of the receiver: low-pass and keep every D-th sample, bringing any input
// rate down to about 8 kHz, enough for a tone up to 3 kHz and the noise beside it, and
// cheap for what follows.
#pragma once

#include <span>
#include <vector>

namespace selvano {

// A linear-phase low-pass filter at rate (Blackman-windowed sinc): half amplitude at
// cutoff_hz, from pass to stop band within transition_hz around it; an odd number of taps
// summing to 1.
std::vector<float> LowPassTaps(double rate, double cutoff_hz, double transition_hz);

class Decimator {
  public:
    explicit Decimator(double input_rate);

    double OutputRate() const { return output_rate_; }

    // Appends the output samples that input completes to out.
    void Process(std::span<const float> input, std::vector<float>& out);

  private:
    int factor_;
    double output_rate_;
    std::vector<float> taps_;
    std::vector<float> history_;  // last taps-1 inputs, then the block being processed
    std::size_t phase_ = 0;       // index in history_ of the next output's first tap
};

}  // namespace selvano
