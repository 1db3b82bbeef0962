#include "cli/stream_decode.h"

#include <cstdint>

#include "cli/line_reader.h"

namespace selvano::cli {

int DecodeStream(std::FILE* stream, std::string_view name, LogDecoder& decoder) {
    std::uint64_t lineNumber = 0;
    return ReadLines(stream,
                     [&](std::string_view line) { decoder.DecodeLine(line, name, ++lineNumber); });
}

}  // namespace selvano::cli
