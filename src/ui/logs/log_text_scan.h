// The running text of an opened or followed log as received lines, with the frames it
// holds on lines of their own (scan/scanned_log_lines.h), each frame line carrying its
// reception time.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "reception/received_lines.h"
#include "records/reception_time.h"
#include "scan/running_text_scanner.h"
#include "scan/scanned_log_lines.h"

namespace selvano {

// What the lines of a log held.
struct LogScan {
    std::uint64_t frames = 0;
    bool heldText = false;       // a character other than whitespace
    std::uint64_t rejoined = 0;  // frames found broken up and put back together

    bool TextWithoutFrames() const { return heldText && frames == 0; }
    LogScan& operator+=(const LogScan& more) {
        frames += more.frames;
        heldText = heldText || more.heldText;
        rejoined += more.rejoined;
        return *this;
    }
};

// What the status line says of frames put back together, or nothing when there are none.
QString RejoinedNote(std::uint64_t rejoined);

// The lines of a log read whole into into.lines, its frames found; into.partial is empty
// when the log ends with a line end.
LogScan ScanLog(const QString& log, ReceivedLines& into);

// What a frame line looks like, for the status line's note on a log without one.
QString FrameLineHint();

// The text of a followed log as it grows. A partial last line is delivered as the partial
// line, and as a line once its line end comes.
class FollowedLogScan {
  public:
    // The log's text when the following starts.
    LogScan Start(const QString& text, ReceivedLines& into);

    // More text of the log; frames that no time stamp of the log dates were received at
    // `arrived`, when given.
    LogScan Take(const QString& text, std::optional<ReceptionTime> arrived, ReceivedLines& into);

    // Whether text without a line end is waiting for the rest of its line.
    bool HasPartial() const { return !partial_.isEmpty(); }

  private:
    RunningTextScanner scanner_;
    QString partial_;  // the last line, while its line end has not come
};

}  // namespace selvano
