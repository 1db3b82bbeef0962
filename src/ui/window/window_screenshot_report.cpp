/*
 * Passes the screenshot export's reports to the main window: status text to the status line as the
 * Screenshot writer, warnings and critical messages to warning boxes, the rest to information
 * boxes.
 */
#include "ui/window/window_screenshot_report.h"

namespace selvano {

void WindowScreenshotReport::ShowStatus(const QString& text) {
    statusLine_.Show(StatusLine::Writer::Screenshot, text);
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
