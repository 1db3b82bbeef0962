#include "frame_lines.h"

#include "frame_format.h"

namespace selvano {

bool NormaliseFrameLine(std::string_view line, std::string& out) {
    out.clear();
    int characters = 0;
    for (char c : line) {
        if (c == ' ') {
            continue;
        }
        // A byte that is not a UTF-8 continuation byte starts a new character.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++characters > kFrameLineLength) {
            return false;
        }
        out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return characters == kFrameLineLength;
}

}  // namespace selvano
