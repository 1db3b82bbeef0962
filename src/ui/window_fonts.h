// The fonts of the windows: the platform's own sans-serif and fixed-pitch faces at the
// point sizes the layout was drawn for.
#pragma once

#include <QFont>

class QLineEdit;

namespace selvano {

QFont SansSerifFont(qreal points, QFont::Weight weight = QFont::Normal);
QFont FixedPitchFont(qreal points);

// Narrows the font of a small box, in steps down to condensed width, until sample fits in
// it. The layout was drawn for a narrower face than many platforms' default sans-serif;
// the point size stays.
void NarrowFontToFit(QLineEdit& box, const QString& sample);

}  // namespace selvano
