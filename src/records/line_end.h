// Where a line of a beacon log ends: at LF. A CR right before the LF belongs to the line
// end (CR LF logs), any other CR stays in the line.
#pragma once

#include <string_view>

namespace selvano {

// line is the text before an LF; returns it without the CR of a CR LF line end.
inline std::string_view WithoutLineEnd(std::string_view line) {
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

}  // namespace selvano
