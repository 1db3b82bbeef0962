#pragma once

#include <QLabel>
#include <QPointer>

#include "export/qt/screenshot_report.h"
#include "ui/message_boxes.h"

namespace selvano {

// The screenshot export tells the operator through the main window: its status line and
// its message boxes.
class WindowScreenshotReport final : public ScreenshotReport {
  public:
    WindowScreenshotReport(QLabel* statusLine, MessageBoxes& messageBoxes, QWidget* window)
        : statusLine_(statusLine), messageBoxes_(messageBoxes), window_(window) {}

    void ShowStatus(const QString& text) override;
    void ShowMessage(QMessageBox::Icon icon, const QString& title, const QString& text) override;

  private:
    // Conversions may report after the window has gone.
    QPointer<QLabel> statusLine_;
    MessageBoxes& messageBoxes_;
    QPointer<QWidget> window_;
};

}  // namespace selvano
