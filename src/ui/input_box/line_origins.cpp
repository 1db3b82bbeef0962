/*
 * Keeps each received line's Reception on its text block as user data, so it follows the block
 * through edits. StampReceivedLine attaches an OriginStamp, and ReceptionTimeOf and LineOrigins
 * read it back. LineOrigins gives one entry per line as the decoder sees lines.
 */
#include "ui/input_box/line_origins.h"

#include <QTextBlockUserData>
#include <QTextDocument>

namespace selvano {
namespace {

class OriginStamp : public QTextBlockUserData {
  public:
    explicit OriginStamp(Reception line) : line_(std::move(line)) {}

    std::optional<ReceptionTime> Time() const { return line_.time; }

    LineOrigin Origin(const QTextBlock& block) const {
        LineOrigin origin;
        origin.receivedUtc = line_.time;
        // Any edit to the block's text drops the recording position and confidences here, while
        // the time stays.
        if (block.text().toStdString() == line_.text) {
            origin.recordingSeconds = line_.recordingSeconds;
            origin.confidence = line_.confidence;
        }
        return origin;
    }

  private:
    Reception line_;
};

}  // namespace

void StampReceivedLine(QTextBlock block, const Reception& line) {
    // A line with nothing to record leaves the block as it was, with whatever stamp it already
    // had.
    if (!line.time && !line.recordingSeconds && line.confidence.empty()) {
        return;
    }
    // The document owns the stamp and deletes the one it replaces.
    block.setUserData(new OriginStamp(line));
}

void StampReceptionTime(QTextBlock block, ReceptionTime time) {
    StampReceivedLine(block, {.text = block.text().toStdString(), .time = time});
}

std::optional<ReceptionTime> ReceptionTimeOf(const QTextBlock& block) {
    // User data of another type, or none at all, gives no time.
    if (const auto* stamp = dynamic_cast<const OriginStamp*>(block.userData())) {
        return stamp->Time();
    }
    return std::nullopt;
}

std::vector<LineOrigin> LineOrigins(const QTextDocument& document) {
    std::vector<LineOrigin> origins;
    bool anyOrigin = false;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        LineOrigin origin;
        if (const auto* stamp = dynamic_cast<const OriginStamp*>(block.userData())) {
            origin = stamp->Origin(block);
            anyOrigin = true;
        }
        origins.push_back(origin);
        // The lines after a line break inside the block are no longer the line as heard.
        LineOrigin broken;
        broken.receivedUtc = origin.receivedUtc;
        // A block holding "a", U+2028, "b" gives two entries: the full origin, then one with only
        // the time.
        origins.insert(origins.end(), block.text().count(QChar::LineSeparator), broken);
    }
    // An empty result means no line was stamped.
    if (!anyOrigin) {
        origins.clear();
    }
    return origins;
}

}  // namespace selvano
