#include "ui/listen/expected_frame_header.h"

#include <QSettings>
#include <QTextBlock>
#include <QTextDocument>

#include "decoder/frame_format.h"
#include "receiver/frame_grammar.h"

namespace selvano {

namespace {

const QString kHeaderKey = QStringLiteral("Listening/frameHeader");
// The newest lines of the box are enough to tell, whatever its length.
constexpr int kLinesLookedAt = 2000;

}  // namespace

QString ExpectedFrameHeader(const QSettings& settings, const QTextDocument& box) {
    if (const QString remembered = settings.value(kHeaderKey).toString(); !remembered.isEmpty()) {
        return remembered;
    }
    HeaderVote vote;
    int looked = 0;
    for (QTextBlock block = box.lastBlock(); block.isValid() && looked < kLinesLookedAt;
         block = block.previous(), ++looked) {
        // A frame line as the decoder reads it: upper-cased, without spaces.
        QString line = block.text().toUpper();
        line.remove(QLatin1Char(' '));
        if (line.size() == kFrameLineLength) {
            vote.Add(line.toStdString());
        }
    }
    const std::optional<std::string> header = vote.Header();
    return header ? QString::fromStdString(*header) : QString();
}

void RememberFrameHeader(QSettings& settings, const QString& header) {
    settings.setValue(kHeaderKey, header);
}

}  // namespace selvano
