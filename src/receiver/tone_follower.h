// Second stage: finds the beacon's tone anywhere in 100-3000 Hz (as far as the sample rate
// carries it), follows it as it drifts,
// measures the noise floor beside it, and mixes the tone down to complex baseband in
// short steps. The tone is estimated from spectra averaged over a few seconds; the signal
// is mixed after a delay, so each step uses the estimate of its own surroundings. Keying
// is what is looked for: a steady carrier, however strong, is passed over.
#pragma once

#include <complex>
#include <span>
#include <vector>

#include "receiver/fft.h"

namespace selvano {

// One step of the baseband signal at the tone.
struct KeyingStep {
    std::complex<float> amplitude;  // mean of the mixed samples in the step
    float noise;                    // expected |amplitude|^2 of the noise alone
};

inline constexpr double kStepSeconds = 0.004;
// The band the tone is looked for in: an SSB receiver tuned anywhere near the beacon puts
// it here.
inline constexpr double kLowestToneHz = 100;
inline constexpr double kHighestToneHz = 3000;
// The highest tone heard at sample_rate: the noise beside it must lie below half the rate.
double HighestToneHz(double sample_rate);

class ToneFollower {
  public:
    explicit ToneFollower(double sample_rate);

    double StepSeconds() const { return step_seconds_; }
    // Seconds between a sample entering Process and its step coming out.
    double DelaySeconds() const;
    // The tone estimate in Hz, 0 before the first spectrum.
    double ToneHz() const { return tone_hz_; }
    // Never follows a tone this close to hz (0: none), the tone another follower of the same
    // audio has: two followers then hear two signals. Takes effect from the next spectrum.
    void Avoid(double hz) { avoided_hz_ = hz; }

    // Appends the steps that samples complete to out.
    void Process(std::span<const float> samples, std::vector<KeyingStep>& out);
    // Mixes the samples still in the delay line, at the end of the input.
    void Flush(std::vector<KeyingStep>& out);
    // From now on mixes each sample this much later than it came (at least one sample):
    // the samples held longer are mixed now. Once the tone is steady, its surroundings
    // matter less than hearing the keying soon.
    void ShortenDelay(double seconds, std::vector<KeyingStep>& out);

  private:
    void Analyse();
    void Mix(float sample, std::vector<KeyingStep>& out);

    double rate_;
    std::size_t step_samples_;
    double step_seconds_;
    Fft fft_;
    std::size_t hop_;
    std::vector<float> window_;
    float window_energy_ = 0;
    std::vector<float> recent_;  // the last fft size samples, circular
    std::size_t recent_at_ = 0;
    std::size_t since_analysis_ = 0;
    std::size_t zero_run_ = 0;       // exact zeros in a row, up to the last sample
    std::size_t since_silence_ = 0;  // samples since the last of a run long enough
    std::vector<std::complex<float>> spectrum_;
    std::vector<float> power_;    // smoothed power per bin
    std::vector<float> low_;      // a low quantile of each bin's power over the same time
    std::vector<float> scratch_;  // for the median
    float smoothing_ = 0;         // per analysis, of power_
    float noise_smoothing_ = 0;   // per analysis, of noise_variance_
    double tone_hz_ = 0;
    // Spectra left during which the tone is only looked for near where it is: it was heard
    // clearly within the last few seconds, so a louder signal beside it is another station.
    std::size_t hold_ = 0;
    std::size_t averaging_ = 0;  // spectra in the averaging time...
    std::size_t averaged_ = 0;   // ...and those averaged so far, up to it
    double avoided_hz_ = 0;
    float noise_variance_ = 0;  // per input sample, beside the tone
    std::vector<float> delay_;  // circular
    std::size_t delay_at_ = 0;
    std::size_t delay_filled_ = 0;
    double phase_ = 0;
    std::complex<double> step_sum_{};
    std::size_t step_count_ = 0;
};

}  // namespace selvano
