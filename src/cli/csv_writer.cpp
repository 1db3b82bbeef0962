/*
 * Writes decoded frames as CSV: a header of file, line, frame and raw plus one column per entry of
 * kFrameFields, then one row per frame in that column order.
 */
#include "csv_writer.h"

#include <charconv>

#include "frame_format.h"
#include "value_text.h"

namespace selvano::cli {

void AppendCsvField(std::string& out, std::string_view text) {
    // A field holding a comma, quote or line break is quoted with each quote doubled, so a"b
    // becomes "a""b"; other text goes out as it is.
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

void CsvWriter::Begin(std::string& out) {
    out += "file,line,frame,raw";
    for (const FrameField& field : kFrameFields) {
        out += ',';
        out += ChannelKeys()[static_cast<std::size_t>(field.slot)];
    }
    out += '\n';
}

void CsvWriter::Write(const DecodedFrame& frame, std::string& out) {
    AppendCsvField(out, frame.file);
    out += ',';
    out += std::to_string(frame.line);
    out += ',';
    out += std::to_string(frame.frame);
    out += ',';
    AppendCsvField(out, frame.raw);
    for (const FrameField& field : kFrameFields) {
        out += ',';
        // An empty cell tells an unwritten channel from a written zero.
        if (frame.written.test(static_cast<std::size_t>(field.slot))) {
            AppendExactNumber(out, frame.record.Value[static_cast<std::size_t>(field.slot)]);
        }
    }
    out += '\n';
}

}  // namespace selvano::cli
