/*
 * Sends status text to a label and messages to modal boxes; with no label, status text is dropped.
 */
#include "screenshot_report.h"

namespace selvano {

void StatusLabelReport::ShowStatus(const QString& text) {
    if (statusLine_ != nullptr) {
        statusLine_->setText(text);
    }
}

void StatusLabelReport::ShowMessage(QMessageBox::Icon icon, const QString& title,
                                    const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, dialogParent_);
    box.exec();
}

}  // namespace selvano
