// A small radix-2 FFT: the receiver needs a few short spectra a second to find the tone,
// which does not justify a library.
#pragma once

#include <complex>
#include <vector>

namespace selvano {

class Fft {
  public:
    // size must be a power of two.
    explicit Fft(std::size_t size);

    std::size_t Size() const { return size_; }

    // Transforms data (Size() values) in place.
    void Transform(std::vector<std::complex<float>>& data) const;

  private:
    std::size_t size_;
    std::vector<std::complex<float>> twiddles_;
    std::vector<std::size_t> reversed_;
};

// The smallest power of two at least value: the size of a transform fine enough.
std::size_t PowerOfTwoAtLeast(double value);

// A Hann window of size values, for spectra of a stretch cut out of a longer signal.
std::vector<float> HannWindow(std::size_t size);

}  // namespace selvano
