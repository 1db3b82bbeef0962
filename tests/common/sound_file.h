// Writing mono samples in any format libsndfile writes, for the tests that hear recordings.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

namespace selvano::testing_support {

// Writes samples (full scale 1) at rate to path in format (SF_FORMAT_...); false when
// libsndfile cannot write it.
inline bool WriteSoundFile(const std::string& path, int format, int rate,
                           const std::vector<float>& samples) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        ADD_FAILURE() << path << ": " << sf_strerror(nullptr);
        return false;
    }
    const auto frames = static_cast<sf_count_t>(samples.size());
    const bool written = sf_writef_float(file, samples.data(), frames) == frames;
    return sf_close(file) == 0 && written;
}

// The bytes of a WAV file whose RIFF size is that of the bytes, whatever its data chunk says
// (as a tool that copied or mended the file writes it).
inline std::string WithRiffSizeOfItsBytes(std::string wav) {
    const auto riff = static_cast<std::uint32_t>(wav.size() - 8);
    for (int i = 0; i < 4; ++i) {
        wav[4 + static_cast<std::size_t>(i)] = static_cast<char>((riff >> (8 * i)) & 0xFF);
    }
    return wav;
}

// The bytes of a WAV file with count chunks of no interest to a reader put before its audio,
// as editors and recorders add them (each a line in libsndfile's log).
inline std::string WithChunksBeforeData(std::string wav, int count) {
    const std::size_t data = wav.find("data");
    std::string chunks;
    for (int i = 0; i < count; ++i) {
        chunks += std::string("junk\x04\x00\x00\x00", 8) + "abcd";
    }
    wav.insert(data, chunks);
    return WithRiffSizeOfItsBytes(std::move(wav));
}

// The bytes of a WAV file whose header says its data chunk holds nothing, as a recorder
// stopped before it finished the file leaves it.
inline std::string WithUnsizedData(std::string wav) {
    const std::size_t data = wav.find("data");
    wav.replace(data + 4, 4, std::string(4, '\0'));
    return wav;
}

}  // namespace selvano::testing_support
