/*
 * Turns text held in memory into CSV text and its frame count: the writer begins the buffer, then
 * each line the assembler splits off is decoded with a 1-based number.
 */
#include "cli/text_to_csv.h"

#include "cli/csv_writer.h"
#include "cli/log_decoder.h"
#include "follow/log_follower.h"

namespace selvano::cli {

CsvText TextToCsv(std::string_view text, std::string_view name) {
    OutputBuffer out;
    CsvWriter writer;
    writer.Begin(out.Text());
    LogDecoder decoder(writer, out);
    LineAssembler lines;
    std::uint64_t lineNumber = 0;
    const auto decode = [&](std::string_view line) {
        decoder.DecodeLine(line, name, ++lineNumber);
    };
    lines.Feed(text, decode);
    lines.Finish(decode);
    return {std::move(out.Text()), decoder.FrameCount()};
}

}  // namespace selvano::cli
