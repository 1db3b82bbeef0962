/*
 * Splits each fed text at LF, CR LF or a lone CR, giving the scanner a line's pieces and ending
 * the line at each line end, so decode_ numbers frames with line_. A CR LF cut between two feeds
 * is joined through afterCr_; Finish closes a partial line and starts the numbering, stamp and
 * header over.
 */
#include "scan/scanning_log_decoder.h"

namespace selvano {

void ScanningLogDecoder::Feed(std::string_view text, std::optional<ReceptionTime> arrived) {
    arrived_ = arrived;
    if (afterCr_ && !text.empty()) {
        afterCr_ = false;
        if (text.front() == '\n') {
            text.remove_prefix(1);  // CR LF, cut in two by the reads
        }
    }
    std::size_t start = 0;
    for (std::size_t end; (end = text.find_first_of("\r\n", start)) != std::string_view::npos;) {
        AddToLine(text.substr(start, end - start));
        EndLine();
        start = end + 1;
        // A CR that ends the text may be the first half of a CR LF, so the next Feed drops a
        // leading LF.
        if (text[end] == '\r') {
            if (start == text.size()) {
                afterCr_ = true;
            } else if (text[start] == '\n') {
                ++start;
            }
        }
    }
    if (start < text.size()) {
        AddToLine(text.substr(start));
        lineOpen_ = true;
    }
}

void ScanningLogDecoder::Finish() {
    if (lineOpen_) {
        EndLine();
    }
    // Keeps the scanner's count of frames put back together.
    scanner_.StartOver();
    line_ = 1;
    afterCr_ = false;
}

void ScanningLogDecoder::AddToLine(std::string_view piece) {
    heldText_ = heldText_ || piece.find_first_not_of(" \t\r\v\f") != std::string_view::npos;
    scanner_.Add(piece, decode_);
}

void ScanningLogDecoder::EndLine() {
    scanner_.EndLine(decode_);
    ++line_;
    lineOpen_ = false;
}

}  // namespace selvano
