/*
 * Splits text into lines at each LF, keeping any CR, with no times.
 */
#include "reception/received_lines.h"

namespace selvano {

std::vector<Reception> LinesOf(std::string_view text) {
    std::vector<Reception> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        // At npos the length runs past the end, so substr takes the rest; a trailing LF leaves an
        // empty last line.
        lines.push_back({.text = std::string(text.substr(start, end - start))});
        if (end == std::string_view::npos) {
            return lines;
        }
        start = end + 1;
    }
}

}  // namespace selvano
