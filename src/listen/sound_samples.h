// Samples as a sound card delivers them (interleaved channels, integer or floating point)
// turned into the mono float samples the receiver hears.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace selvano {

enum class SampleKind { UInt8, Int16, Int32, Float };

struct SampleLayout {
    SampleKind kind = SampleKind::Int16;
    int channels = 1;

    std::size_t FrameBytes() const;
};

// Appends to out the mean of the channels of every whole frame in bytes (native byte
// order), at full scale 1. Returns the bytes used: a partial frame at the end is left for
// the caller to put before the next bytes.
std::size_t AppendMono(std::span<const std::byte> bytes, const SampleLayout& layout,
                       std::vector<float>& out);

}  // namespace selvano
