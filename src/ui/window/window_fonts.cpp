/*
 * Makes the windows' fonts from the platform's general and fixed system faces, and narrows a line
 * edit's or label's font until its text fits. Both NarrowFontToFit overloads share NarrowedToFit
 * and differ only in how the free width is measured.
 */
#include "ui/window/window_fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace selvano {

namespace {

// A line edit keeps this many pixels between its frame and its text on either side.
constexpr int kLineEditTextMargin = 2;

}  // namespace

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

namespace {

int TextArea(const QLabel& label) {
    const QWidget* parent = label.parentWidget();
    // A label 200 wide at x 150 in a parent 300 wide shows 150 pixels, less twice its margin.
    const int shown = parent != nullptr ? parent->width() - label.x() : label.width();
    return std::min(label.width(), shown) - 2 * label.margin();
}

QFont NarrowedToFit(QFont font, const QString& sample, int width) {
    // Stops at the first stretch that fits; if none does, condensed is kept.
    for (const int stretch : {QFont::Unstretched, QFont::SemiCondensed, QFont::Condensed}) {
        font.setStretch(stretch);
        if (QFontMetrics(font).horizontalAdvance(sample) <= width) {
            break;
        }
    }
    return font;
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
    box.setFont(NarrowedToFit(box.font(), sample, TextWidth(box)));
}

void NarrowFontToFit(QLabel& label) {
    label.setFont(NarrowedToFit(label.font(), label.text(), TextArea(label)));
}

}  // namespace selvano
