// multimon-ng's CW decoder as a peer: the same synthesized audio, fed to it as raw signed
// 16-bit mono samples at its own rate, and its text read back.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace selvano {

// The rate multimon-ng reads raw samples at.
inline constexpr double kPeerSampleRate = 22050;

// The text multimon-ng -a MORSE_CW prints for samples (at kPeerSampleRate), or nothing
// when it cannot be run. The samples are scaled to a fixed level first, as an operator
// sets the audio level.
std::optional<std::string> PeerDecode(const std::vector<float>& samples);

}  // namespace selvano
