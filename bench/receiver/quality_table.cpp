/*
 * Helpers for the quality benchmarks: counting frames decoded exactly, with each heard line used
 * at most once, band-limiting synthesized audio the way a receiver's SSB filter would, splitting a
 * decoder's printed text into words, and interpolating the SNR at which half the frames come out.
 * ReceiverAudio filters by FFT overlap-add. The other three work directly on plain vectors.
 */
#include "quality_table.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "receiver/decimator.h"
#include "receiver/fft.h"

namespace selvano {

int CountExact(const std::vector<std::string>& sent, std::vector<std::string> heard) {
    int exact = 0;
    for (const std::string& frame : sent) {
        const auto match = std::find(heard.begin(), heard.end(), frame);
        if (match != heard.end()) {
            // Erasing the match stops one heard line from counting for two sent frames: sent {A,
            // A} with heard {A} gives 1, not 2. Because heard is taken by value, the caller's list
            // stays unchanged.
            heard.erase(match);
            ++exact;
        }
    }
    return exact;
}

std::vector<float> ReceiverAudio(const std::vector<float>& samples, double rate) {
    // A windowed-sinc low-pass: flat to the highest tone of the benchmark (2900 Hz), its
    // noise bandwidth about 3100 Hz.
    constexpr double kCutoffHz = 3100;
    constexpr double kTransitionHz = 400;
    // If the cutoff is at or above half the sample rate, no filter can be built, so the audio is
    // returned as it is.
    if (kCutoffHz >= rate / 2) {
        return samples;
    }
    const std::vector<float> taps = LowPassTaps(rate, kCutoffHz, kTransitionHz);
    const std::size_t length = taps.size();
    // Overlap-add through spectra: a direct convolution takes seconds a pass.
    const Fft fft(PowerOfTwoAtLeast(8.0 * static_cast<double>(length)));
    const std::size_t n = fft.Size();
    // Each block is sized so that its linear convolution with the taps fits in n without wrapping
    // around. For example, with n 1024 and 101 taps, a block is 924 samples, and 924 + 101 - 1 =
    // 1024.
    const std::size_t block = n - length + 1;
    std::vector<std::complex<float>> response(n);
    for (std::size_t i = 0; i < length; ++i) {
        response[i] = taps[i];
    }
    fft.Transform(response);
    // The output is longer than the input by the tap count, so the tail each block spills past its
    // start has room.
    std::vector<float> out(samples.size() + length, 0.0F);
    std::vector<std::complex<float>> data(n);
    for (std::size_t at = 0; at < samples.size(); at += block) {
        std::fill(data.begin(), data.end(), std::complex<float>{});
        for (std::size_t i = 0; i < block && at + i < samples.size(); ++i) {
            data[i] = samples[at + i];
        }
        fft.Transform(data);
        // The inverse transform as the forward one of the conjugate.
        for (std::size_t k = 0; k < n; ++k) {
            // Since the forward transform of conj(X) equals n times conj(x), the second forward
            // transform gives the block's convolution scaled by n. Its real part is unaffected by
            // the conjugation, so only the real part is read, and it is divided by n.
            data[k] = std::conj(data[k] * response[k]);
        }
        fft.Transform(data);
        for (std::size_t i = 0; i < n && at + i < out.size(); ++i) {
            out[at + i] += data[i].real() / static_cast<float>(n);
        }
    }
    // The filter's delay taken out.
    out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(length / 2));
    // After the delay is removed, the output is cut back to the input's length, so samples stay
    // aligned in time with the sent audio.
    out.resize(samples.size());
    return out;
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream stream(text);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) {
        words.push_back(word);
    }
    return words;
}

// share must have at least as many entries as snr. For example, with snr {-4, -2} and share {0.3,
// 0.7}, t is 0.5 and the result is -3 dB.
std::optional<double> HalfwaySnr(const std::vector<double>& snr, const std::vector<double>& share) {
    for (std::size_t i = 0; i < snr.size(); ++i) {
        if (share[i] >= 0.5) {
            // If the first grid point already reaches one half, there is no lower point to
            // interpolate from, so its SNR is returned.
            if (i == 0) {
                return snr[0];
            }
            const double t = (0.5 - share[i - 1]) / (share[i] - share[i - 1]);
            return snr[i - 1] + t * (snr[i] - snr[i - 1]);
        }
    }
    return std::nullopt;
}

}  // namespace selvano
