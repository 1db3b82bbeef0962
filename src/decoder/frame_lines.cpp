#include "decoder/frame_lines.h"

#include <algorithm>

#include "decoder/frame_format.h"

namespace selvano {

namespace {

// Plain upper-case ASCII without spaces: the line is its own normal form.
bool IsNormalAscii(char c) {
    return c != ' ' && !(c >= 'a' && c <= 'z') && static_cast<unsigned char>(c) < 0x80;
}

}  // namespace

void FrameLineNormaliser::Add(std::string_view piece) {
    for (const char c : piece) {
        if (tooLong_) {
            return;
        }
        if (c == ' ') {
            continue;
        }
        // A byte that is not a UTF-8 continuation byte starts a new character.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++characters_;
        }
        // More characters than a frame line, or more continuation bytes than its characters
        // can have: the byte that shows it is kept as the last one.
        tooLong_ = characters_ > kFrameLineLength || size_ == text_.size() - 1;
        text_[size_++] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
}

bool NormaliseFrameLine(std::string_view line, std::string& out) {
    if (line.size() < kFrameLineLength) {
        return false;  // every character takes at least one byte
    }
    if (line.size() == kFrameLineLength && std::all_of(line.begin(), line.end(), IsNormalAscii)) {
        out.assign(line);
        return true;
    }
    FrameLineNormaliser normaliser;
    normaliser.Add(line);
    if (!normaliser.IsFrameLine()) {
        return false;
    }
    out.assign(normaliser.Text());
    return true;
}

}  // namespace selvano
