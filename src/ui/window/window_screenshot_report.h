#pragma once

#include <QPointer>

#include "export/qt/screenshot_report.h"
#include "ui/window/message_boxes.h"
#include "ui/window/status_line.h"

namespace selvano {

// The screenshot export tells the operator through the main window: its status line and
// its message boxes.
class WindowScreenshotReport final : public ScreenshotReport {
  public:
    WindowScreenshotReport(StatusLine& statusLine, MessageBoxes& messageBoxes, QWidget* window)
        : statusLine_(statusLine), messageBoxes_(messageBoxes), window_(window) {}

    void ShowStatus(const QString& text) override;
    void ShowMessage(QMessageBox::Icon icon, const QString& title, const QString& text) override;

  private:
    StatusLine& statusLine_;  // it guards against a label that has gone
    MessageBoxes& messageBoxes_;
    QPointer<QWidget> window_;  // conversions may report after the window has gone
};

}  // namespace selvano
