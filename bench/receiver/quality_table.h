// Counting exactly decoded frames, and the SNR at which a decoder gets half of them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace selvano {

// How many of sent appear among heard, each heard line matching one sent frame at most.
int CountExact(const std::vector<std::string>& sent, std::vector<std::string> heard);

// The audio as a receiver's SSB filter hands it out: nothing above about 3 kHz. White noise
// synthesized at a high rate reaches half of it, and the SNR counts the noise in 2500 Hz
// only: a decoder without a filter of its own (multimon-ng) would hear several dB more noise
// than from any receiver.
std::vector<float> ReceiverAudio(const std::vector<float>& samples, double rate);

// Whitespace-separated words of text.
std::vector<std::string> Words(const std::string& text);

// Where the share of frames decoded first reaches one half, interpolated between the grid
// points (snr ascending, share per point); nothing when it never does.
std::optional<double> HalfwaySnr(const std::vector<double>& snr, const std::vector<double>& share);

}  // namespace selvano
