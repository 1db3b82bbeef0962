// Writing samples as a WAV file, and the short synthesized pass the recording tests hear.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "receiver/synth/beacon_synth.h"

namespace selvano::testing_support {

// Mono 16-bit PCM WAV bytes of samples (-1..1) at rate.
inline std::string WavBytes(const std::vector<float>& samples, int rate) {
    std::string bytes;
    const auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    const auto dataSize = static_cast<std::uint32_t>(samples.size() * 2);
    bytes += "RIFF";
    put(36 + dataSize, 4);
    bytes += "WAVEfmt ";
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(static_cast<std::uint32_t>(rate), 4);
    put(static_cast<std::uint32_t>(rate) * 2, 4);
    put(2, 2);
    put(16, 2);
    bytes += "data";
    put(dataSize, 4);
    for (float sample : samples) {
        const auto value =
            static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0F, 1.0F) * 32767));
        put(static_cast<std::uint16_t>(value), 2);
    }
    return bytes;
}

// A short clean pass the receiver decodes exactly: four frames at 25 WPM.
inline SynthesizedPass ShortPass() {
    PassSettings settings;
    settings.frames = 4;
    settings.wpm = 25;
    settings.snr_db = 25;
    settings.call_sign_every = 2;
    return SynthesizePass(settings);
}

inline constexpr int kShortPassRate = 8000;  // PassSettings' default

}  // namespace selvano::testing_support
