// Marks the value boxes whose field in the shown frame holds a CW copy error.
#pragma once

#include <QColor>

#include <array>

#include "decoder/frame_format.h"
#include "decoder/frame_record.h"

class QLineEdit;

namespace selvano {

inline const QColor kSuspectTextColour(204, 0, 0);
inline const QColor kPlainTextColour(0, 0, 0);

// For each channel: red text and a tooltip naming what was received (received "8T", not a
// hexadecimal number) when its field in frame is suspect; black text and no tooltip
// otherwise. Only the text colour changes, so the background of a highlighted box stays.
void MarkCopyErrors(const std::array<QLineEdit*, kChannelCount>& boxes, const FrameRecord& frame);

}  // namespace selvano
