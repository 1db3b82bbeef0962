// The running text of an opened or followed log put into the input box with the frames it
// holds on lines of their own (scan/scanned_log_lines.h), each frame line carrying its
// reception time (line_reception_times.h).
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "records/reception_time.h"
#include "scan/running_text_scanner.h"
#include "scan/scanned_log_lines.h"

class QPlainTextEdit;

namespace selvano {

// What the lines put into the box held.
struct LogScan {
    std::uint64_t frames = 0;
    bool heldText = false;  // a character other than whitespace

    bool TextWithoutFrames() const { return heldText && frames == 0; }
};

// Replaces the text of box with the log's text, its frames found; a log whose lines all
// stay as they are goes in exactly as it is.
LogScan PutScannedLog(QPlainTextEdit& box, const QString& log);

// What a frame line looks like, for the status line's note on a log without one.
QString FrameLineHint();

// The text of a followed log as it grows. A partial last line goes into the box as it is,
// and is replaced by its scanned form once its line end comes.
class FollowedLogScan {
  public:
    // Replaces the text of box with text, the log's text when the following starts.
    LogScan Start(QPlainTextEdit& box, const QString& text);

    // Appends text to the end of box in one change; frames that no time stamp of the log
    // dates were received at `arrived`, when given.
    LogScan Append(QPlainTextEdit& box, const QString& text, std::optional<ReceptionTime> arrived);

  private:
    // The box text for the partial line and text after it: its complete lines scanned, the
    // new partial line as it is.
    QString Scan(const QString& text, std::optional<ReceptionTime> arrived, LogScan& found);

    RunningTextScanner scanner_;
    // The partial last line, as it stands at the end of the box.
    QString partial_;
    ScannedLines scanned_;  // of the last text
};

}  // namespace selvano
