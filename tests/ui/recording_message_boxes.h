// Message boxes that are written down instead of shown.
#pragma once

#include <QString>

#include <vector>

#include "ui/window/message_boxes.h"

namespace selvano {

class RecordingMessageBoxes final : public MessageBoxes {
  public:
    struct Box {
        QString icon;  // "information" or "warning"
        QString title;
        QString text;
    };

    void Information(QWidget*, const QString& title, const QString& text) override {
        shown.push_back({QStringLiteral("information"), title, text});
    }
    void Warning(QWidget*, const QString& title, const QString& text) override {
        shown.push_back({QStringLiteral("warning"), title, text});
    }

    std::vector<Box> shown;
};

}  // namespace selvano
