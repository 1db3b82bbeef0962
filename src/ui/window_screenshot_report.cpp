/*
 * Passes the screenshot export's reports to the main window: status text straight onto the status
 * label while it exists, warnings and critical messages to warning boxes, the rest to information
 * boxes.
 */
#include "ui/window_screenshot_report.h"

namespace selvano {

void WindowScreenshotReport::ShowStatus(const QString& text) {
    if (statusLine_ != nullptr) {
        statusLine_->setText(text);
    }
}

void WindowScreenshotReport::ShowMessage(QMessageBox::Icon icon, const QString& title,
                                         const QString& text) {
    if (icon == QMessageBox::Warning || icon == QMessageBox::Critical) {
        messageBoxes_.Warning(window_, title, text);
    } else {
        messageBoxes_.Information(window_, title, text);
    }
}

}  // namespace selvano
