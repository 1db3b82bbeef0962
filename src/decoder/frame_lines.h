// Finding frame lines in beacon text.
#pragma once

#include <string>
#include <string_view>

namespace selvano {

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
