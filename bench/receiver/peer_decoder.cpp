/*
 * Scales the samples to an RMS level of about 3000, writes them as 16-bit raw PCM to a temporary
 * file named by the process id, and runs multimon-ng's MORSE_CW decoder on that file. The function
 * collects everything the decoder prints and returns it. It returns nothing when the pipe cannot
 * be opened or the decoder exits nonzero. The temporary file is removed afterwards in both cases.
 */
#include "peer_decoder.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace selvano {

namespace {

constexpr double kRmsLevel = 3000;  // about -20 dBFS: room for the peaks of noise

}  // namespace

std::optional<std::string> PeerDecode(const std::vector<float>& samples) {
    double power = 0;
    for (float sample : samples) {
        power += static_cast<double>(sample) * sample;
    }
    // The gain brings the RMS to kRmsLevel: samples with an RMS of 0.1 get a scale of 30000.
    const double scale = kRmsLevel / std::sqrt(power / static_cast<double>(samples.size()));
    // The file name is ours (a fixed prefix and the process id), never outside input.
    const std::filesystem::path raw = std::filesystem::temp_directory_path() /
                                      ("selvano-peer-" + std::to_string(::getpid()) + ".raw");
    {
        std::vector<std::int16_t> pcm(samples.size());
        std::transform(samples.begin(), samples.end(), pcm.begin(), [&](float sample) {
            // Each value is rounded, then clamped to the int16 range, so peaks beyond it saturate
            // instead of wrapping.
            return static_cast<std::int16_t>(
                std::clamp(std::lround(sample * scale), -32768L, 32767L));
        });
        std::ofstream(raw, std::ios::binary)
            .write(reinterpret_cast<const char*>(pcm.data()),
                   static_cast<std::streamsize>(pcm.size() * sizeof(std::int16_t)));
    }
    const std::string command =
        "multimon-ng -q -t raw -a MORSE_CW " + raw.string() + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::optional<std::string> text;
    if (pipe != nullptr) {
        text.emplace();
        char buffer[4096];
        while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) {
            text->append(buffer, got);
        }
        // A nonzero exit discards the text even when some output was read.
        if (pclose(pipe) != 0) {
            text.reset();
        }
    }
    std::filesystem::remove(raw);
    return text;
}

}  // namespace selvano
