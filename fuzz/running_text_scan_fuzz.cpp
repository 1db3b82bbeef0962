// Feeds arbitrary bytes to the scanner of running text as a log. Handed over in pieces of
// any size, the log must give the frames, lines and times it gives in one piece; the text
// the window puts into its input box must hold every frame found as a frame line of its
// own, dated as the command line dates it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "records/csv_writer.h"
#include "records/log_decoder.h"
#include "records/text_to_csv.h"
#include "scan/scanned_log_lines.h"
#include "scan/scanning_log_decoder.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The CSV of the frames found in text, handed over in pieces of pieceSize bytes.
std::string ScannedCsv(std::string_view text, std::size_t pieceSize, std::uint64_t& frames) {
    selvano::OutputBuffer out;
    selvano::CsvWriter writer;
    selvano::LogDecoder decoder(writer, out);
    selvano::ScanningLogDecoder scan(decoder, "a.log");
    for (std::size_t at = 0; at < text.size(); at += pieceSize) {
        scan.Feed(text.substr(at, pieceSize));
    }
    scan.Finish();
    frames = decoder.FrameCount();
    return std::move(out.Text());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The window's lines end at LF only: it makes every CR LF and every CR alone an LF,
    // where the command line takes them as line ends.
    std::string text(reinterpret_cast<const char*>(data), size);
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) {
        text.erase(at, 1);
    }
    std::replace(text.begin(), text.end(), '\r', '\n');

    std::uint64_t frames = 0;
    const std::string whole = ScannedCsv(text, text.size() + 1, frames);
    for (const std::size_t pieceSize : {std::size_t{1}, 1 + size % 29}) {
        std::uint64_t inPieces = 0;
        Require(ScannedCsv(text, pieceSize, inPieces) == whole && inPieces == frames);
    }

    selvano::RunningTextScanner scanner;
    const selvano::ScannedLines box = selvano::ScanLogLines(text, scanner);
    Require(box.frames == frames);
    // Every frame is a frame line in the box; its other text may happen to be one too.
    const selvano::CsvText boxCsv = selvano::TextToCsv(box.text, "a.log");
    Require(boxCsv.frames >= frames);
    Require(box.receptionTimes.size() <= frames);
    return 0;
}
