// Where each line of the input box came from. A line heard live, heard in a recording,
// followed from a log or read with a time stamp carries its origin on its text block, so it
// stays with the line while the operator edits other lines; typed or pasted lines carry none.
#pragma once

#include <QTextBlock>

class QTextDocument;

#include <optional>
#include <vector>

#include "reception/received_lines.h"
#include "records/decoded_frame.h"
#include "records/reception_time.h"

namespace selvano {

// Stamps block with the origin of line, the text it holds: its reception time, and where it
// starts in its recording and how surely each character was heard. The position and the
// confidences describe the line as it was heard, so they count only while the block's text
// is unedited; the reception time stays through edits.
void StampReceivedLine(QTextBlock block, const Reception& line);
void StampReceptionTime(QTextBlock block, ReceptionTime time);
std::optional<ReceptionTime> ReceptionTimeOf(const QTextBlock& block);

// The origin of every line of document, in the lines TextBoxLines gives (a line break
// inside a block starts a line too, which shares its block's reception time); empty when no
// line carries one. The confidences point into the document's stamps: use them before the
// document changes.
std::vector<LineOrigin> LineOrigins(const QTextDocument& document);

}  // namespace selvano
