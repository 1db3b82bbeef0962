// File > Listen...: the beacon heard live from a sound input. The receiver runs in a
// worker thread; each line it decodes is appended to the input box as it comes, stamped
// with when its audio ended, the way a followed log grows (the operator's cursor stays
// put; the newest frame is shown when the last one was). The strip shows the input's level
// and the spectrum around the tone. Listening and following a log exclude each other.
#pragma once

#include <QAudioDevice>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

#include "listen/live_hearing.h"
#include "ui/input_box_feed.h"

class QAction;
class QMediaDevices;
class QPlainTextEdit;
class QScrollBar;
class QSettings;
class QThread;
class QWidget;

namespace selvano {

class ListenStrip;
class StatusLine;

class ListenController : public QObject {
    Q_OBJECT

  public:
    struct Controls {
        QWidget* window = nullptr;        // parent of the dialog
        QPlainTextEdit* input = nullptr;  // the input box, which decodes on every change
        StatusLine* status = nullptr;
        QScrollBar* position = nullptr;  // the frame shown
        QAction* menuItem = nullptr;     // the checkable "Listen..." item
        ListenStrip* strip = nullptr;
        QWidget* stripArea = nullptr;    // holds the strip; shown while listening
        std::function<void()> starting;  // listening is about to start (following stops)
        QSettings* settings = nullptr;   // remembers the frame header from pass to pass
    };

    ListenController(const Controls& controls, QObject* parent);
    // Listening still going on is stopped, and its worker waited for.
    ~ListenController() override;

    // The menu item, checked: an input chosen in a dialog is listened to; unchecked: stop.
    void Toggle(bool checked);

    // Starts listening to device: the menu item is checked, the strip shown and the status
    // line names the device.
    void Start(const QAudioDevice& device);

    // Stops listening, unchecks the menu item, hides the strip and takes "Listening to ..."
    // off the status line.
    void Stop();

    bool IsListening() const { return worker_ != nullptr; }

    // After every decode of the input box, with the frames it found.
    void AfterDecode(int frameCount);

  signals:
    // A line went into the input box: audio heard when it came out, and where it ended.
    void LineShown(const QString& text, bool isFrame, double endSeconds, double heardSeconds);

  private:
    void Show(std::vector<HeardLine> lines);
    void StopBecause(const QString& reason);
    void EndWorker();
    void CheckDeviceStillThere();

    Controls controls_;
    QMediaDevices* devices_ = nullptr;  // a child once listening: tells when inputs come and go
    QThread* worker_ = nullptr;
    QAudioDevice device_;
    int session_ = 0;  // what a late report from a stopped worker is told apart by
    InputBoxFeed feed_;
};

}  // namespace selvano
