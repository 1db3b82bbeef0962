// Opening a beacon log by dropping its file on the window.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QMimeData;
class QWidget;

namespace selvano {

// The path of the one local file that data carries; empty for anything else (text, a
// web address, several files), which the window does not take.
QString DroppedFilePath(const QMimeData& data);

class LogFileDrop : public QObject {
  public:
    // Lets window and every control in it take a dropped file, and calls open with its
    // path. Drops of anything else go on to the control under the mouse as before.
    LogFileDrop(QWidget* window, std::function<void(const QString&)> open);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<void(const QString&)> open_;
};

}  // namespace selvano
