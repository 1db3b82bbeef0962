/*
 * Hands each message box to the matching static QMessageBox call, which returns when the box is
 * closed.
 */
#include "ui/window/message_boxes.h"

#include <QMessageBox>

namespace selvano {

void QtMessageBoxes::Information(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::information(parent, title, text);
}

void QtMessageBoxes::Warning(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::warning(parent, title, text);
}

}  // namespace selvano
