// File > Listen...: the beacon heard live from a sound input. The receiver runs off the
// window's thread (ui/worker/worker_thread.h); each line it decodes is published as it
// comes, dated with when its audio ended and with how surely it was heard, which appends it
// to the input box the way a followed log grows. The strip shows the input's level and the
// spectrum around the tone. Listening and following a log exclude each other.
#pragma once

#include <QAudioDevice>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "listen/live_hearing.h"
#include "ui/worker/worker_thread.h"

class QAction;
class QMediaDevices;
class QTimer;
class QSettings;
class QTextDocument;
class QWidget;

namespace selvano {

class ListenStrip;
class ReceptionFeed;
class SoundCardListener;
class StatusLine;

class ListenController : public QObject {
    Q_OBJECT

  public:
    struct Controls {
        QWidget* window = nullptr;             // parent of the dialog
        ReceptionFeed* receptions = nullptr;   // where the heard lines go
        const QTextDocument* input = nullptr;  // the input box's text, for the header expected
        StatusLine* status = nullptr;
        QAction* menuItem = nullptr;  // the checkable "Listen..." item
        ListenStrip* strip = nullptr;
        QWidget* stripArea = nullptr;    // holds the strip; shown while listening
        std::function<void()> starting;  // listening is about to start (following stops)
        // Remembers the frame header from pass to pass and the input chosen; required.
        QSettings* settings = nullptr;
    };

    ListenController(const Controls& controls, QObject* parent);
    // Listening still going on is stopped.
    ~ListenController() override;

    // The menu item, checked: an input chosen in a dialog is listened to; unchecked: stop.
    void Toggle(bool checked);

    // Starts listening to device: the menu item is checked, the strip shown and the status
    // line names the device.
    void Start(const QAudioDevice& device);

    // Starts listening, unasked, to the input chosen last time or else the system's
    // default; the status line tells when there is no input.
    void StartWithRememberedInput();

    // Stops listening, unchecks the menu item, hides the strip and takes "Listening to ..."
    // off the status line.
    void Stop();

    bool IsListening() const { return job_ != nullptr; }

  signals:
    // A line was published: audio heard when it came out, and where it ended.
    void LineShown(const QString& text, bool isFrame, double endSeconds, double heardSeconds);

  private:
    void Publish(const std::vector<HeardLine>& lines);
    void StopBecause(const QString& reason);
    void CheckDeviceStillThere();

    Controls controls_;
    QMediaDevices* devices_ = nullptr;  // a child once listening: tells when inputs come and go
    QTimer* deviceCheck_ = nullptr;     // a child once listening: looks at the inputs anyway
    std::unique_ptr<WorkerThread<SoundCardListener>> job_;
    QAudioDevice device_;
};

}  // namespace selvano
