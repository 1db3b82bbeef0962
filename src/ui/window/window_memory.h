// Where the main window stood when the program last ran, kept across runs.
#pragma once

#include <QObject>

class QSettings;
class QWidget;

namespace selvano {

class WindowMemory : public QObject {
  public:
    // Keeps the place of window in settings whenever the shown window moves.
    WindowMemory(QSettings& settings, QWidget* window);

    // Moves the window, before it is shown, to its place of the last run when that place
    // is still on a screen (a screen may have gone since), and otherwise to the middle of
    // its screen.
    void Place() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QSettings& settings_;
    QWidget* window_;
};

}  // namespace selvano
