// Stands in for the window's status line and message boxes, and remembers what it got.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <vector>

#include "export/qt/screenshot_report.h"

namespace selvano {

struct ShownMessage {
    QMessageBox::Icon icon;
    QString title;
    QString text;
};

class RecordingReport : public ScreenshotReport {
  public:
    void ShowStatus(const QString& text) override { statuses << text; }
    void ShowMessage(QMessageBox::Icon icon, const QString& title, const QString& text) override {
        messages.push_back({icon, title, text});
    }

    QStringList statuses;
    std::vector<ShownMessage> messages;
};

}  // namespace selvano
