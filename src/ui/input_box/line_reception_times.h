// When each line of the input box was received. A line heard live, followed from a log or
// read with a time stamp carries its reception time on its text block, so the time stays
// with the line while the operator edits other lines, and typed or pasted lines carry none.
#pragma once

#include <QTextBlock>

class QTextDocument;

#include <optional>
#include <vector>

#include "records/reception_time.h"

namespace selvano {

void StampReceptionTime(QTextBlock block, ReceptionTime time);
std::optional<ReceptionTime> ReceptionTimeOf(const QTextBlock& block);

// The reception time of every line of document, in the lines TextBoxLines gives (a line
// break inside a block starts a line too, which shares its block's time); empty when no
// line carries one.
std::vector<std::optional<ReceptionTime>> LineReceptionTimes(const QTextDocument& document);

}  // namespace selvano
