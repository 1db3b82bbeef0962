/*
 * Shrinks the box's font towards the longest text, then measures how many pixels it still
 * overflows by. It moves the box's left edge and the status line's right edge left by that same
 * amount.
 */
#include "ui/frames/position_box_fit.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

#include "ui/window/window_fonts.h"

namespace selvano {

void FitPositionBox(QLineEdit& box, QLabel& statusLine, const QString& longest) {
    NarrowFontToFit(box, longest);
    const int missing = QFontMetrics(box.font()).horizontalAdvance(longest) - TextWidth(box);
    if (missing <= 0) {
        return;
    }
    QRect boxPlace = box.geometry();
    boxPlace.setLeft(boxPlace.left() - missing);
    box.setGeometry(boxPlace);
    QRect linePlace = statusLine.geometry();
    linePlace.setRight(linePlace.right() - missing);
    statusLine.setGeometry(linePlace);
}

}  // namespace selvano
