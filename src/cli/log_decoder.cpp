/*
 * Turns log lines into frames and writes each one through the run's FrameWriter. A line that
 * NormaliseFrameLine rejects is skipped; the rest are decoded, numbered and written. DecodeStream
 * reads a whole stream line by line into DecodeLine.
 */
#include "cli/log_decoder.h"

#include "cli/line_reader.h"
#include "decoder/copy_errors.h"
#include "decoder/frame_line.h"
#include "decoder/frame_lines.h"

namespace selvano::cli {

void LogDecoder::DecodeLine(std::string_view line, std::string_view name,
                            std::uint64_t lineNumber) {
    if (!NormaliseFrameLine(line, normalised_)) {
        return;
    }
    FrameRecord record;  // every frame starts empty: nothing is carried but the resistance
    const SlotMask written = DecodeFrameLine(normalised_, record, thermistorOhms_);
    // Only lines that normalise take a frame number. frameCount_ and thermistorOhms_ are the only
    // state kept from line to line, and normalised_ is overwritten by the next line.
    const DecodedFrame frame{
        name, lineNumber, ++frameCount_, normalised_, record, written, SuspectFields(normalised_)};
    writer_.Write(frame, out_.Text());
    out_.MaybeFlush();
}

int LogDecoder::DecodeStream(std::FILE* stream, std::string_view name) {
    LineReader reader(stream);
    std::string_view line;
    std::uint64_t lineNumber = 0;
    while (reader.Next(line)) {
        DecodeLine(line, name, ++lineNumber);
    }
    return reader.Error();
}

}  // namespace selvano::cli
