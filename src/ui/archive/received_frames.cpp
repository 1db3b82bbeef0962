/*
 * Turns a delivery of received lines into archive records. It maps the reception source's kind
 * onto the archive's kind and keeps each line's text as NormaliseFrameLine leaves it.
 */
#include "ui/archive/received_frames.h"

#include <algorithm>

#include "decoder/frame_lines.h"

namespace selvano {

FrameSourceKind ArchiveSourceKind(ReceptionSourceKind kind) {
    switch (kind) {
        case ReceptionSourceKind::LogFile:
            return FrameSourceKind::Log;
        case ReceptionSourceKind::FollowedLog:
            return FrameSourceKind::FollowedLog;
        case ReceptionSourceKind::Recording:
            return FrameSourceKind::Recording;
        case ReceptionSourceKind::SoundCard:
            return FrameSourceKind::SoundCard;
    }
    // Reached only with a value outside the enumerators; such a kind is archived as a plain log.
    return FrameSourceKind::Log;
}

std::vector<ArchivedFrame> ArchivedFramesOf(const ReceivedLines& lines,
                                            const std::string& callSign) {
    std::vector<ArchivedFrame> frames;
    const FrameSource source{ArchiveSourceKind(lines.source.kind), lines.source.name};
    std::string frame;
    for (const Reception& line : lines.lines) {
        // Lines without a time, and lines that are not frames, are skipped.
        if (!line.time || !NormaliseFrameLine(line.text, frame)) {
            continue;
        }
        // The lowest of the line's confidence values; none when the line carries none.
        std::optional<float> lowest;
        if (!line.confidence.empty()) {
            lowest = *std::min_element(line.confidence.begin(), line.confidence.end());
        }
        frames.push_back({frame, *line.time, source, callSign, true, lowest});
    }
    return frames;
}

}  // namespace selvano
