/*
 * Provides an in-place, unnormalized forward radix-2 FFT. Its size-dependent tables, the twiddle
 * factors and bit-reversed indices, are built once in the constructor and only read by each
 * Transform call. Helpers pick a power-of-two size and a Hann window for framing.
 */
#include "receiver/fft.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace selvano {

Fft::Fft(std::size_t size) : size_(size), twiddles_(size / 2), reversed_(size) {
    for (std::size_t i = 0; i < size / 2; ++i) {
        // Twiddle i is e^(-2πi·i/size); the butterflies need only the first half.
        twiddles_[i] =
            std::polar(1.0F, static_cast<float>(-2 * std::numbers::pi * static_cast<double>(i) /
                                                static_cast<double>(size)));
    }
    // bits is the smallest count with 2^bits ≥ size, and reversed_ maps each index to its bits
    // reversed: for size 8, 1 (001) maps to 4 (100).
    int bits = 0;
    while ((std::size_t{1} << bits) < size) {
        ++bits;
    }
    for (std::size_t i = 0; i < size; ++i) {
        std::size_t r = 0;
        for (int b = 0; b < bits; ++b) {
            r |= ((i >> b) & 1U) << (bits - 1 - b);
        }
        reversed_[i] = r;
    }
}

void Fft::Transform(std::vector<std::complex<float>>& data) const {
    for (std::size_t i = 0; i < size_; ++i) {
        // Swapping only when i < reversed_[i] makes each pair swap exactly once.
        if (i < reversed_[i]) {
            std::swap(data[i], data[reversed_[i]]);
        }
    }
    for (std::size_t half = 1; half < size_; half *= 2) {
        // At butterfly width half, stride picks every stride-th twiddle, so twiddles_[k*stride]
        // equals e^(-2πi·k/(2·half)).
        const std::size_t stride = size_ / (2 * half);
        for (std::size_t start = 0; start < size_; start += 2 * half) {
            for (std::size_t k = 0; k < half; ++k) {
                const std::complex<float> odd = twiddles_[k * stride] * data[start + k + half];
                data[start + k + half] = data[start + k] - odd;
                data[start + k] += odd;
            }
        }
    }
}

// Example: 300 gives 512, and any value of 1 or less gives 1.
std::size_t PowerOfTwoAtLeast(double value) {
    std::size_t size = 1;
    while (static_cast<double>(size) < value) {
        size *= 2;
    }
    return size;
}

std::vector<float> HannWindow(std::size_t size) {
    std::vector<float> window(size);
    for (std::size_t i = 0; i < size; ++i) {
        // Dividing by size rather than size-1 gives the periodic Hann form: for size 4, the values
        // are 0, 0.5, 1, 0.5.
        window[i] =
            static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) /
                                                    static_cast<double>(size)));
    }
    return window;
}

}  // namespace selvano
