// The frame header listening expects from the start of a pass: the one learned on the last
// pass, kept in the window's settings, or else the one most frame lines in the input box
// share (a log of this beacon opened earlier, the sample text). Expecting it lets the
// first frames of a pass come out as soon as they end; a wrong one costs only time.
#pragma once

#include <QString>

class QSettings;
class QTextDocument;

namespace selvano {

QString ExpectedFrameHeader(const QSettings& settings, const QTextDocument& box);

// Kept for the next pass.
void RememberFrameHeader(QSettings& settings, const QString& header);

}  // namespace selvano
