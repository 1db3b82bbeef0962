// Modal message boxes, behind an interface so that tests can record them instead.
#pragma once

#include <QString>

class QWidget;

namespace selvano {

class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;

    // A box with an information icon and one OK button; returns when it is closed.
    virtual void Information(QWidget* parent, const QString& title, const QString& text) = 0;

    // A box with a warning icon and one OK button; returns when it is closed.
    virtual void Warning(QWidget* parent, const QString& title, const QString& text) = 0;
};

class QtMessageBoxes final : public MessageBoxes {
  public:
    void Information(QWidget* parent, const QString& title, const QString& text) override;
    void Warning(QWidget* parent, const QString& title, const QString& text) override;
};

}  // namespace selvano
