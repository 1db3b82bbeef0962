/*
 * Feeds one text input to the log decoder, either line by line or through a scanner that finds
 * frames inside running text, and reports what the read came to in a TextRead. The FILE overload
 * wraps the stream in a FileSource and hands it to the ByteSource overload. Both readers keep the
 * frames decoded before a read error, and take the source's reason only when the error is nonzero.
 * The notes built at the end word the rejoined count and the case of text without a frame line for
 * the operator.
 */
#include "cli/stream_decode.h"

#include <cstdint>

#include "cli/line_reader.h"
#include "scan/running_text_scanner.h"
#include "scan/scanning_log_decoder.h"

namespace selvano::cli {

TextRead DecodeStream(std::FILE* stream, std::string_view name, LogDecoder& decoder) {
    FileSource bytes(stream);
    return DecodeStream(bytes, name, decoder);
}

TextRead DecodeStream(ByteSource& bytes, std::string_view name, LogDecoder& decoder) {
    std::uint64_t lineNumber = 0;
    TextRead read;
    read.error = ReadLines(bytes, [&](std::string_view line) {
        // The || keeps heldText true once any line has held text, so blank lines after it cannot
        // clear it.
        read.heldText = read.heldText || HoldsText(line);
        // Pre-incremented, so the first line is numbered 1.
        decoder.DecodeLine(line, name, ++lineNumber);
    });
    if (read.error != 0) {
        read.reason = bytes.Reason();
    }
    return read;
}

TextRead ScanStream(ByteSource& bytes, std::string_view name, LogDecoder& decoder) {
    ScanningLogDecoder scan(decoder, name);
    TextRead read;
    read.error = ReadBlocks(bytes, [&](std::string_view block) { scan.Feed(block); });
    // The scanner is finished only after a clean read; after a failure only the reason is taken.
    if (read.error == 0) {
        scan.Finish();
    } else {
        read.reason = bytes.Reason();
    }
    // Taken from the scanner whether or not the read failed.
    read.heldText = scan.HeldText();
    read.rejoined = scan.Rejoined();
    return read;
}

namespace {

// "standard input" or the name quoted.
std::string InputCalled(std::string_view name) {
    // Appended piece by piece: GCC 12 warns wrongly of overlapping copies in "'" + name.
    if (name == "-") {
        return "standard input";
    }
    std::string called = "'";
    called += name;
    called += '\'';
    return called;
}

}  // namespace

std::string RejoinedNote(std::string_view name, std::uint64_t rejoined) {
    std::string note = InputCalled(name);
    note += ": ";
    note += std::to_string(rejoined);
    // Exactly 1 gives "1 frame was"; 0 or 3 give "frames were".
    note += rejoined == 1 ? " frame was" : " frames were";
    note +=
        " found broken up (split by spaces or line ends, or with characters glued on) "
        "and put back together";
    return note;
}

std::string NoFrameLineNote(std::string_view name, bool scanned) {
    std::string note = "no frame line in ";
    note += InputCalled(name);
    note += ": ";
    note += kFrameLineHint;
    // The --scan hint is added only for an input read line by line, since a scanned input has
    // already had that search.
    if (!scanned) {
        note += "; --scan finds them inside running text and after time stamps too";
    }
    return note;
}

}  // namespace selvano::cli
