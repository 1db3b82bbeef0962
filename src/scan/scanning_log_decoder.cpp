#include "scan/scanning_log_decoder.h"

#include "records/line_end.h"

namespace selvano {

void ScanningLogDecoder::Feed(std::string_view text, std::optional<ReceptionTime> arrived) {
    arrived_ = arrived;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string_view::npos;
         start = end + 1) {
        const std::string_view piece = WithoutLineEnd(text.substr(start, end - start));
        if (!piece.empty()) {
            TakeHeldCr();
        }
        heldCr_ = false;  // with nothing between it and the LF, it was the line end
        AddToLine(piece);
        EndLine();
    }
    if (start < text.size()) {
        const std::string_view rest = text.substr(start);
        TakeHeldCr();  // text other than an LF came after it
        heldCr_ = rest.back() == '\r';
        AddToLine(heldCr_ ? rest.substr(0, rest.size() - 1) : rest);
        lineOpen_ = true;
    }
}

void ScanningLogDecoder::Finish() {
    if (lineOpen_) {
        TakeHeldCr();  // no LF came: the CR is part of the line
        EndLine();
    }
    scanner_.StartOver();
    line_ = 1;
}

void ScanningLogDecoder::TakeHeldCr() {
    if (heldCr_) {
        heldCr_ = false;
        scanner_.Add("\r", decode_);
    }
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
