// Finding frame lines in beacon text.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "decoder/frame_format.h"

namespace selvano {

// Builds the normal form of one line (a..z upper-cased, spaces removed) from the pieces it
// arrives in, in constant memory: once the line holds more than a frame line can, it is
// known to be none, and the rest of it changes nothing.
class FrameLineNormaliser {
  public:
    // Adds the next piece of the line.
    void Add(std::string_view piece);

    // Whether the line so far may still become a frame line.
    bool MayBeFrameLine() const { return !tooLong_; }

    // Whether the line added so far is exactly a frame line.
    bool IsFrameLine() const { return !tooLong_ && characters_ == kFrameLineLength; }

    // The normal form of the line so far; once it cannot be a frame line, its beginning
    // that already shows so (normalising that text again finds no frame line either).
    std::string_view Text() const { return {text_.data(), size_}; }

    void Clear() { *this = {}; }

  private:
    // A frame line is at most 25 four-byte characters; one byte more proves a line too long.
    std::array<char, kFrameLineLength * 4 + 1> text_{};
    std::size_t size_ = 0;
    int characters_ = 0;
    bool tooLong_ = false;
};

// Upper-cases a..z and removes every space (U+0020) of one input line into out. Returns
// true when what remains is exactly one frame line long, counted in Unicode characters;
// out then holds the frame line. Gives up early on lines that are clearly too long.
bool NormaliseFrameLine(std::string_view line, std::string& out);

// Calls visit(line) for every line of text split at CR LF; a lone CR or LF stays in its
// line. An empty text has no lines; a text ending in CR LF has an empty last line.
template <typename Visit>
void ForEachCrLfLine(std::string_view text, Visit&& visit) {
    if (text.empty()) {
        return;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string_view::npos) {
            visit(text.substr(start));
            return;
        }
        visit(text.substr(start, end - start));
        start = end + 2;
    }
}

}  // namespace selvano
