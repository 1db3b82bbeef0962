// The fonts of the windows: the platform's own sans-serif and fixed-pitch faces at the
// point sizes the layout was drawn for.
#pragma once

#include <QFont>

class QLabel;
class QLineEdit;

namespace selvano {

QFont SansSerifFont(qreal points, QFont::Weight weight = QFont::Normal);
QFont FixedPitchFont(qreal points);

// The layout was drawn for a narrower face than many platforms' default sans-serif. These
// narrow a control's font, in steps down to condensed width, until its text fits; the
// point size stays.

// For a box that is to hold texts as wide as sample.
void NarrowFontToFit(QLineEdit& box, const QString& sample);

// The width a box has for its text, inside its frame and margins.
int TextWidth(const QLineEdit& box);

// For a label's own text, in the part of the label that its window shows.
void NarrowFontToFit(QLabel& label);

}  // namespace selvano
