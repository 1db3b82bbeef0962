// A log's running text rewritten for the input box: the frames found in it on lines of
// their own, so that the box's decode and every view apply to them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/reception_time.h"
#include "scan/running_text_scanner.h"

namespace selvano {

struct ScannedLines {
    std::string text;
    // When each frame line of text was received, by its 0-based line index in text.
    std::vector<std::pair<std::size_t, ReceptionTime>> receptionTimes;
    std::uint64_t frames = 0;
    bool heldText = false;  // a character other than whitespace
    // Of the frames, those found broken up and put back together (split by spaces or line
    // ends, or with characters glued to them): for the operator's status line.
    std::uint64_t rejoined = 0;
};

// The lines of text (separated by LF; a last line without LF is a line too) with their
// frames found by scanner, which keeps the latest time stamp from one call to the next. A
// line with frames among other text becomes that other text on a line (time stamp and
// words, when there are any) followed by each frame on a line of its own, as the log wrote
// it (a frame broken by the line end before goes whole on its line, after the text of the
// line where it ends); every other line stays as it is, so a log of frame lines alone is
// not changed. A
// frame that no time stamp of the log dates is received at `arrived`, when given.
ScannedLines ScanLogLines(std::string_view text, RunningTextScanner& scanner,
                          std::optional<ReceptionTime> arrived = std::nullopt);

}  // namespace selvano
