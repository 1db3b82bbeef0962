/*
 * Writes the CSV header, then splits the text into lines and decodes each one into the same
 * buffer, returning that text with the decoder's frame count.
 */
#include "records/text_to_csv.h"

#include "records/csv_writer.h"
#include "records/line_assembler.h"
#include "records/log_decoder.h"

namespace selvano {

CsvText TextToCsv(std::string_view text, std::string_view name,
                  std::span<const LineOrigin> origins) {
    OutputBuffer out;
    CsvWriter writer;
    writer.Begin(out.Text());
    LogDecoder decoder(writer, out);
    LineAssembler lines;
    std::uint64_t lineNumber = 0;
    const auto decode = [&](std::string_view line) {
        // lineNumber is still zero-based here, before the increment below; lines beyond the end of
        // origins get an empty origin.
        const LineOrigin origin = lineNumber < origins.size() ? origins[lineNumber] : LineOrigin{};
        decoder.DecodeLine(line, name, ++lineNumber, origin);
    };
    lines.Feed(text, decode);
    lines.Finish(decode);
    return {std::move(out.Text()), decoder.FrameCount()};
}

}  // namespace selvano
