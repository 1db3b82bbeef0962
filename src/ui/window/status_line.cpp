#include "ui/window/status_line.h"

#include <QFontMetrics>

namespace selvano {

namespace {

// text shortened to width by leaving out characters in its middle: a quarter of the width
// keeps the start (where a path names its folders), the rest the end (the file's name
// and what became of it).
QString ElidedInTheMiddle(const QString& text, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(text) <= width) {
        return text;
    }
    const QString ellipsis(QChar(0x2026));
    qsizetype head = 0;
    while (head < text.size() && metrics.horizontalAdvance(text.left(head + 1)) <= width / 4) {
        ++head;
    }
    const int tailWidth = width - metrics.horizontalAdvance(text.left(head) + ellipsis);
    qsizetype tail = 0;
    while (tail < text.size() - head &&
           metrics.horizontalAdvance(text.right(tail + 1)) <= tailWidth) {
        ++tail;
    }
    return text.left(head) + ellipsis + text.right(tail);
}

}  // namespace

void StatusLine::Show(Writer writer, const QString& text) {
    writer_ = writer;
    if (label_ == nullptr) {
        shown_ = text;
        return;
    }
    shown_ = ElidedInTheMiddle(text, QFontMetrics(label_->font()), label_->contentsRect().width());
    label_->setText(shown_);
    label_->setToolTip(shown_ == text ? QString() : text);
}

void StatusLine::Withdraw(Writer writer) {
    // The label is compared too: a message set on the label directly is never taken off.
    if (writer_ != writer || label_ == nullptr || label_->text() != shown_) {
        return;
    }
    label_->clear();
    label_->setToolTip(QString());
    writer_.reset();
    shown_.clear();
}

}  // namespace selvano
