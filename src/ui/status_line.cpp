#include "ui/status_line.h"

namespace selvano {

void StatusLine::Show(Writer writer, const QString& text) {
    writer_ = writer;
    text_ = text;
    if (label_ != nullptr) {
        label_->setText(text);
    }
}

void StatusLine::Withdraw(Writer writer) {
    // The label is compared too: a message set on the label directly is never taken off.
    if (writer_ != writer || label_ == nullptr || label_->text() != text_) {
        return;
    }
    label_->clear();
    writer_.reset();
    text_.clear();
}

}  // namespace selvano
