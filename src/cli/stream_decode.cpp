#include "cli/stream_decode.h"

#include <cstdint>

#include "cli/line_reader.h"
#include "scan/running_text_scanner.h"
#include "scan/scanning_log_decoder.h"

namespace selvano::cli {

TextRead DecodeStream(std::FILE* stream, std::string_view name, LogDecoder& decoder) {
    std::uint64_t lineNumber = 0;
    TextRead read;
    read.error = ReadLines(stream, [&](std::string_view line) {
        read.heldText = read.heldText || HoldsText(line);
        decoder.DecodeLine(line, name, ++lineNumber);
    });
    return read;
}

TextRead ScanStream(std::FILE* stream, std::string_view name, LogDecoder& decoder) {
    ScanningLogDecoder scan(decoder, name);
    TextRead read;
    read.error = ReadBlocks(stream, [&](std::string_view block) { scan.Feed(block); });
    if (read.error == 0) {
        scan.Finish();
    }
    read.heldText = scan.HeldText();
    return read;
}

std::string NoFrameLineNote(std::string_view name, bool scanned) {
    std::string note = "no frame line in ";
    // Appended piece by piece: GCC 12 warns wrongly of overlapping copies in "'" + name.
    if (name == "-") {
        note += "standard input";
    } else {
        note += '\'';
        note += name;
        note += '\'';
    }
    note += ": ";
    note += kFrameLineHint;
    if (!scanned) {
        note += "; --scan finds them inside running text and after time stamps too";
    }
    return note;
}

}  // namespace selvano::cli
