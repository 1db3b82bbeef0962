/*
 * Decodes interleaved sound-card frames into mono floats. Each sample is copied out in native byte
 * order, scaled so that full scale is 1, and the channels of a frame are averaged. A frame's size
 * is the sample size times the channel count, treating a channel count of zero or less as one.
 * AppendMono uses only whole frames and returns how many bytes it consumed, so the caller keeps
 * the rest for the next delivery.
 */
#include "listen/sound_samples.h"

#include <cstdint>
#include <cstring>

namespace selvano {

namespace {

std::size_t SampleBytes(SampleKind kind) {
    switch (kind) {
        case SampleKind::UInt8:
            return 1;
        case SampleKind::Int16:
            return 2;
        case SampleKind::Int32:
        case SampleKind::Float:
            return 4;
    }
    // Reached only by a value outside the four enumerators; it is sized as one byte.
    return 1;
}

template <typename T>
T Read(const std::byte* at) {
    T value;
    // memcpy reads a value from any byte position without depending on alignment.
    std::memcpy(&value, at, sizeof value);
    return value;
}

float SampleAt(const std::byte* at, SampleKind kind) {
    switch (kind) {
        case SampleKind::UInt8:
            // Unsigned 8-bit is centred on 128: 0 gives -1, 128 gives 0, 255 gives 0.9921875.
            return (static_cast<float>(Read<std::uint8_t>(at)) - 128.0F) / 128.0F;
        case SampleKind::Int16:
            // -32768 gives exactly -1; 32767 gives just under 1.
            return static_cast<float>(Read<std::int16_t>(at)) / 32768.0F;
        case SampleKind::Int32:
            // Divided in double so that the 32-bit value is scaled exactly before the single
            // rounding to float.
            return static_cast<float>(static_cast<double>(Read<std::int32_t>(at)) / 2147483648.0);
        case SampleKind::Float:
            // Passed through unscaled, so values beyond ±1 or non-finite values reach the caller
            // unchanged.
            return Read<float>(at);
    }
    return 0;
}

}  // namespace

std::size_t SampleLayout::FrameBytes() const {
    // Stereo Int16 gives 2 × 2 = 4 bytes per frame.
    return SampleBytes(kind) * static_cast<std::size_t>(channels > 0 ? channels : 1);
}

std::size_t AppendMono(std::span<const std::byte> bytes, const SampleLayout& layout,
                       std::vector<float>& out) {
    const std::size_t frame = layout.FrameBytes();
    const std::size_t sample = SampleBytes(layout.kind);
    // Recovers the channel count from FrameBytes, so it carries the same fallback of one channel.
    const std::size_t channels = frame / sample;
    const std::size_t frames = bytes.size() / frame;
    for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0;
        for (std::size_t c = 0; c < channels; ++c) {
            sum += SampleAt(bytes.data() + f * frame + c * sample, layout.kind);
        }
        out.push_back(sum / static_cast<float>(channels));
    }
    // Bytes consumed: 10 bytes with 4-byte frames make 2 frames and return 8.
    return frames * frame;
}

}  // namespace selvano
