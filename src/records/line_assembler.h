#pragma once

#include <string_view>

#include "decoder/frame_lines.h"
#include "records/line_end.h"

namespace selvano {

// Collects text that arrives in pieces and hands out whole lines only, for finding the
// frame lines among them; a partial last line waits for its line end (line_end.h says where
// a line ends). A line that lies in one piece with its LF is handed out as it is. Any other
// (one that arrives in several pieces, or a last line without LF) is normalised as its
// pieces come and handed out in its normal form (decoder/frame_lines.h): however long it
// grows, only a frame line's worth of it is held.
class LineAssembler {
  public:
    template <typename Visit>
    void Feed(std::string_view text, Visit&& visit) {
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string_view::npos;
             start = end + 1) {
            const std::string_view piece = text.substr(start, end - start);
            if (!partial_) {
                visit(WithoutLineEnd(piece));
                continue;
            }
            // A CR held back from the piece before is the line end when the LF comes next.
            if (!piece.empty()) {
                Add(piece);
            }
            visit(normaliser_.Text());
            Clear();
        }
        if (start < text.size()) {
            Add(text.substr(start));
        }
    }

    // Hands out the partial line as the last line, when no more text will come.
    template <typename Visit>
    void Finish(Visit&& visit) {
        if (partial_) {
            if (heldCr_) {
                normaliser_.Add("\r");  // no LF came: the CR is part of the line
            }
            visit(normaliser_.Text());
            Clear();
        }
    }

    // Forgets a partial line, when the text starts over.
    void Reset() { Clear(); }

  private:
    // Adds the next piece of a partial line. A CR at its end is held back until the next
    // piece shows whether an LF follows it.
    void Add(std::string_view piece) {
        if (heldCr_) {
            normaliser_.Add("\r");
        }
        heldCr_ = piece.back() == '\r';
        normaliser_.Add(heldCr_ ? piece.substr(0, piece.size() - 1) : piece);
        partial_ = true;
    }

    void Clear() {
        normaliser_.Clear();
        partial_ = false;
        heldCr_ = false;
    }

    FrameLineNormaliser normaliser_;
    bool partial_ = false;
    bool heldCr_ = false;
};

}  // namespace selvano
