#include "ui/log_text_scan.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <string>

#include "scan/scanned_log_lines.h"
#include "ui/line_reception_times.h"

namespace selvano {

namespace {

// text with every kind of line end the box knows (CR LF, LF, CR, the Unicode line and
// paragraph separators) as LF.
QString WithLfLineEnds(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

// Gives the frame lines of scanned, which start at block firstBlock of document, their
// reception times.
void StampFrameLines(const QTextDocument& document, int firstBlock, const ScannedLines& scanned) {
    for (const auto& [line, time] : scanned.receptionTimes) {
        StampReceptionTime(document.findBlockByNumber(firstBlock + static_cast<int>(line)), time);
    }
}

}  // namespace

LogScan PutScannedLog(QPlainTextEdit& box, const QString& log) {
    RunningTextScanner scanner;
    const std::string lines = WithLfLineEnds(log).toStdString();
    const ScannedLines scanned = ScanLogLines(lines, scanner);
    // A line break inside a block would shift the lines against the blocks.
    const bool asItIs = scanned.text == lines && !log.contains(QChar::LineSeparator);
    box.setPlainText(asItIs ? log : QString::fromStdString(scanned.text));
    StampFrameLines(*box.document(), 0, scanned);
    return {scanned.frames, scanned.heldText};
}

QString FrameLineHint() {
    return QString::fromUtf8(kFrameLineHint.data(), static_cast<qsizetype>(kFrameLineHint.size()));
}

LogScan FollowedLogScan::Start(QPlainTextEdit& box, const QString& text) {
    scanner_.StartOver();
    partial_.clear();
    LogScan found;
    box.setPlainText(Scan(text, std::nullopt, found));
    StampFrameLines(*box.document(), 0, scanned_);
    return found;
}

LogScan FollowedLogScan::Append(QPlainTextEdit& box, const QString& text,
                                std::optional<ReceptionTime> arrived) {
    QTextDocument& document = *box.document();
    // A partial line that the operator has edited is theirs: it stays as they left it.
    if (document.lastBlock().text() != partial_) {
        partial_.clear();
    }
    // Positions count UTF-16 code units, as the partial line's size does.
    const int documentEnd = document.characterCount() - 1;
    QTextCursor end(&document);
    end.setPosition(documentEnd - static_cast<int>(partial_.size()));
    const int firstBlock = end.block().blockNumber();
    end.setPosition(documentEnd, QTextCursor::KeepAnchor);
    LogScan found;
    end.insertText(Scan(text, arrived, found));  // one change, one decode
    StampFrameLines(document, firstBlock, scanned_);
    return found;
}

QString FollowedLogScan::Scan(const QString& text, std::optional<ReceptionTime> arrived,
                              LogScan& found) {
    const QString lines = WithLfLineEnds(partial_ + text);
    const qsizetype lineEnd = lines.lastIndexOf(u'\n') + 1;
    scanned_ = ScanLogLines(lines.left(lineEnd).toStdString(), scanner_, arrived);
    partial_ = lines.mid(lineEnd);
    found = {scanned_.frames, scanned_.heldText};
    return QString::fromStdString(scanned_.text) + partial_;
}

}  // namespace selvano
