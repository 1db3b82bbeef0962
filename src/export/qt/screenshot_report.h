// How the screenshot export talks to the operator.
#pragma once

#include <QMessageBox>
#include <QString>

namespace selvano {

// Implemented by the window: the status line and modal message boxes. Tests put a
// recorder in its place, so nothing blocks without a display.
class ScreenshotReport {
  public:
    virtual ~ScreenshotReport() = default;

    // Replaces the text of the status line.
    virtual void ShowStatus(const QString& text) = 0;

    // Shows a modal message box with one OK button and returns when it is closed.
    virtual void ShowMessage(QMessageBox::Icon icon, const QString& title, const QString& text) = 0;
};

}  // namespace selvano
