#pragma once

#include <cstddef>
#include <string_view>

namespace selvano {

// Calls visit(character) for each character of UTF-8 text, where a character is a lead
// byte with the continuation bytes that follow it. Malformed text never fails: a stray
// continuation byte counts as a character of its own.
template <typename Visit>
void ForEachCodePoint(std::string_view text, Visit&& visit) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start + 1;
        if (static_cast<unsigned char>(text[start]) >= 0xC0) {
            while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
                ++end;
            }
        }
        visit(text.substr(start, end - start));
        start = end;
    }
}

}  // namespace selvano
