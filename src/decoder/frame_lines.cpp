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

bool NormaliseFrameLine(std::string_view line, std::string& out) {
    if (line.size() < kFrameLineLength) {
        return false;  // every character takes at least one byte
    }
    if (line.size() == kFrameLineLength && std::all_of(line.begin(), line.end(), IsNormalAscii)) {
        out.assign(line);
        return true;
    }
    // Written into a fixed buffer first: a frame line is at most 25 four-byte characters.
    char normalised[kFrameLineLength * 4];
    std::size_t size = 0;
    int characters = 0;
    for (char c : line) {
        if (c == ' ') {
            continue;
        }
        // A byte that is not a UTF-8 continuation byte starts a new character.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++characters > kFrameLineLength) {
            return false;
        }
        if (size == sizeof normalised) {
            return false;  // more continuation bytes than any character has
        }
        normalised[size++] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    if (characters != kFrameLineLength) {
        return false;
    }
    out.assign(normalised, size);
    return true;
}

}  // namespace selvano
