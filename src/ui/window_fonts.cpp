/*
 * Makes the windows' fonts from the platform's general and fixed system faces, and narrows a line
 * edit's font until a sample text fits the width inside its frame and margins.
 */
#include "window_fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace selvano {

namespace {

// A line edit keeps this many pixels between its frame and its text on either side.
constexpr int kLineEditTextMargin = 2;

// The frame width goes into the option, or zero without a frame, so the style's contents rectangle
// matches the box. For example, contents 100 wide with text margins 3 and 3 give 100 - 6 - 4 = 90.
int TextWidth(const QLineEdit& box) {
    QStyleOptionFrame option;
    option.initFrom(&box);
    option.lineWidth =
        box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &box) : 0;
    const QRect contents = box.style()->subElementRect(QStyle::SE_LineEditContents, &option, &box);
    const QMargins margins = box.textMargins();
    return contents.width() - margins.left() - margins.right() - 2 * kLineEditTextMargin;
}

}  // namespace

QFont SansSerifFont(qreal points, QFont::Weight weight) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

QFont FixedPitchFont(qreal points) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(points);
    return font;
}

void NarrowFontToFit(QLineEdit& box, const QString& sample) {
    const int width = TextWidth(box);
    QFont font = box.font();
    // Stops at the first stretch that fits; if none does, condensed is kept.
    for (const int stretch : {QFont::Unstretched, QFont::SemiCondensed, QFont::Condensed}) {
        font.setStretch(stretch);
        if (QFontMetrics(font).horizontalAdvance(sample) <= width) {
            break;
        }
    }
    box.setFont(font);
}

}  // namespace selvano
