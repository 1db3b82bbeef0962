#pragma once

#include <string>
#include <string_view>

#include "records/line_end.h"

namespace selvano {

// Collects text that arrives in pieces and hands out whole lines only; a partial last line
// waits for its line end (line_end.h says where a line ends).
class LineAssembler {
  public:
    template <typename Visit>
    void Feed(std::string_view text, Visit&& visit) {
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string_view::npos;
             start = end + 1) {
            std::string_view piece = text.substr(start, end - start);
            if (!partial_.empty()) {
                partial_ += piece;
                piece = partial_;
            }
            visit(WithoutLineEnd(piece));
            partial_.clear();
        }
        partial_ += text.substr(start);
    }

    // Hands out the partial line as the last line, when no more text will come.
    template <typename Visit>
    void Finish(Visit&& visit) {
        if (!partial_.empty()) {
            visit(std::string_view(partial_));
            partial_.clear();
        }
    }

    // Forgets a partial line, when the text starts over.
    void Reset() { partial_.clear(); }

  private:
    std::string partial_;
};

}  // namespace selvano
