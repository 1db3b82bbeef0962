// Fitting the frame position box Text2 to its longest text, "#300 / 300".
#pragma once

#include <QString>

class QLabel;
class QLineEdit;

namespace selvano {

// Narrows the box's font until longest fits. Where even the condensed face is too wide
// (no face is narrow enough for three-digit positions in the box the layout drew), the
// box grows to the left by what is missing, into the end of the status line beside it,
// which gives up the same width; the box keeps its right edge beside the scroll bar.
void FitPositionBox(QLineEdit& box, QLabel& statusLine, const QString& longest);

}  // namespace selvano
