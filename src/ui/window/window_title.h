// The main window's title, which names the log the input box was opened or followed from.
#pragma once

#include <QCoreApplication>

#include <QString>

class QWidget;

namespace selvano {

class WindowTitle {
    Q_DECLARE_TR_FUNCTIONS(WindowTitle)

  public:
    // The window's title at this point is the program's own.
    explicit WindowTitle(QWidget* window);

    // "beacon.log - <program title>".
    void NameLog(const QString& path);

  private:
    QWidget* window_;
    QString programTitle_;
};

}  // namespace selvano
