#include "cli/stream_decode.h"

#include <cstdint>

#include "cli/line_reader.h"

namespace selvano::cli {

int DecodeStream(std::FILE* stream, std::string_view name, LogDecoder& decoder) {
    LineReader reader(stream);
    std::string_view line;
    std::uint64_t lineNumber = 0;
    while (reader.Next(line)) {
        decoder.DecodeLine(line, name, ++lineNumber);
    }
    return reader.Error();
}

}  // namespace selvano::cli
