/*
 * Turns log text into received lines with their frames found. Line ends are first made LF.
 * Complete lines go through ScanLogLines with a RunningTextScanner, and Deliver appends them to a
 * ReceivedLines with their reception times. ScanLog scans a whole log with a fresh scanner.
 * FollowedLogScan keeps one scanner and the unfinished last line between calls, so a line split
 * across chunks is scanned once, whole.
 */
#include "ui/logs/log_text_scan.h"

#include <QCoreApplication>

#include <string>

namespace selvano {

namespace {

// text with every kind of line end the box knows (CR LF, LF, CR, the Unicode line and
// paragraph separators) as LF.
QString WithLfLineEnds(QString text) {
    // CR LF must go first; replacing lone CRs first would turn "\r\n" into two line ends.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

// The scanned lines of complete lines of text (each ended by LF) into into.lines.
LogScan Deliver(const ScannedLines& scanned, ReceivedLines& into) {
    std::string_view text = scanned.text;
    if (text.ends_with('\n')) {
        text.remove_suffix(1);
    }
    const std::size_t first = into.lines.size();
    // Empty text without LF adds no line, while "\n" alone adds one empty line.
    if (!text.empty() || scanned.text.ends_with('\n')) {
        for (Reception& line : LinesOf(text)) {
            into.lines.push_back(std::move(line));
        }
    }
    for (const auto& [line, time] : scanned.receptionTimes) {
        // The reception-time indices count from the first line added in this call, so they are
        // offset by the lines that were already in into.
        into.lines[first + line].time = time;
    }
    return {scanned.frames, scanned.heldText, scanned.rejoined};
}

}  // namespace

LogScan ScanLog(const QString& log, ReceivedLines& into) {
    RunningTextScanner scanner;
    const std::string lines = WithLfLineEnds(log).toStdString();
    const LogScan found = Deliver(ScanLogLines(lines, scanner), into);
    // Without a final LF, into.partial keeps whatever it held before.
    if (lines.ends_with('\n')) {
        into.partial = std::string();
    }
    return found;
}

QString RejoinedNote(std::uint64_t rejoined) {
    if (rejoined == 0) {
        return {};
    }
    return rejoined == 1
               ? QCoreApplication::translate("LogScan", "1 frame was put back together")
               : QCoreApplication::translate("LogScan", "%1 frames were put back together")
                     .arg(rejoined);
}

QString FrameLineHint() {
    return QString::fromUtf8(kFrameLineHint.data(), static_cast<qsizetype>(kFrameLineHint.size()));
}

LogScan FollowedLogScan::Start(const QString& text, ReceivedLines& into) {
    // A restart forgets the scanner's running state and the old partial line, so nothing carries
    // over from the previous text.
    scanner_.StartOver();
    partial_.clear();
    return Take(text, std::nullopt, into);
}

LogScan FollowedLogScan::Take(const QString& text, std::optional<ReceptionTime> arrived,
                              ReceivedLines& into) {
    const QString lines = WithLfLineEnds(partial_ + text);
    // With no LF, lastIndexOf gives -1, so lineEnd is 0 and everything stays partial. For
    // "ab\ncd", lineEnd is 3, "ab\n" is scanned and "cd" is held.
    const qsizetype lineEnd = lines.lastIndexOf(u'\n') + 1;
    const LogScan found =
        Deliver(ScanLogLines(lines.left(lineEnd).toStdString(), scanner_, arrived), into);
    partial_ = lines.mid(lineEnd);
    into.partial = partial_.toStdString();
    return found;
}

}  // namespace selvano
