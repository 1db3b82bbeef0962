// Where a recording's header says its audio lies and how much of it there is, read from
// the chunk headers of the formats that state it (RIFF/RIFX/RF64 WAVE, AIFF/AIFC): what was
// promised, to set beside what could be read.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>

namespace selvano {

struct DataChunk {
    std::uint64_t offset = 0;    // of its first byte of audio
    std::uint64_t declared = 0;  // bytes of audio the header announces
    // Where the 32-bit size of a RIFF or RIFX data chunk is written: a recorder stopped
    // before it finished the file leaves 0 there.
    std::optional<std::uint64_t> size_field;
    // The header announces audio to the end of the file, whatever its length (a data size of
    // 0xFFFFFFFF, as streaming recorders write).
    bool to_end = false;
};

// The data chunk of the file, read from its start; nothing for a format that states no
// data size, or a header that ends before its data chunk.
std::optional<DataChunk> FindDataChunk(std::istream& file);

}  // namespace selvano
