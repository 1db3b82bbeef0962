// What the operator sees of the sound card's input while listening: its level, and rows
// of a waterfall, the spectrum around the tone the receiver follows.
#pragma once

#include <complex>
#include <span>
#include <vector>

#include "receiver/fft.h"

namespace selvano {

struct SpectrumRow {
    double low_hz = 0;         // the frequency of the first value...
    double high_hz = 0;        // ...and of the last
    std::vector<float> power;  // dB relative to full scale, evenly spaced from low to high
};

class InputMonitor {
  public:
    // Half the width of the spectrum shown around the tone.
    static constexpr double kSpanHz = 300;
    // Values in a spectrum row.
    static constexpr std::size_t kRowValues = 128;

    explicit InputMonitor(double sample_rate);

    // Hears the next samples (mono, full scale 1).
    void Push(std::span<const float> samples);

    // The loudest level since the last call, in dB relative to full scale (a sine wave of
    // full amplitude reads 0 dB); -120 for silence. Starts over.
    double TakeLevel();

    // The spectrum of the latest samples around centre_hz.
    SpectrumRow Row(double centre_hz);

  private:
    double rate_;
    Fft fft_;
    std::vector<float> window_;
    float window_gain_ = 0;
    std::vector<float> recent_;  // the last fft size samples, circular
    std::size_t recent_at_ = 0;
    std::vector<std::complex<float>> spectrum_;
    double level_sum_ = 0;  // power of the samples in the current slice
    std::size_t level_count_ = 0;
    double loudest_ = 0;  // mean power of the loudest slice since TakeLevel
    std::size_t slice_;   // samples per slice of the level
};

}  // namespace selvano
