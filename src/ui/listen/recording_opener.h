// File > Open recording...: a recording heard by the CW receiver off the window's thread,
// with a progress dialog and Cancel; the lines it heard are then published as the text of
// the recording, which replaces the input box.
#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "audio/recording_start_time.h"
#include "receiver/receiver.h"
#include "ui/worker/worker_thread.h"

class QProgressDialog;
class QWidget;

namespace selvano {

class FileDialogs;
class MessageBoxes;
class ReceptionFeed;
class RecordingWorker;
class StatusLine;
struct RecordingHeard;

class RecordingOpener : public QObject {
    Q_OBJECT

  public:
    struct Controls {
        QWidget* window = nullptr;  // parent of the dialogs
        ReceptionFeed* receptions = nullptr;
        StatusLine* status = nullptr;
    };

    RecordingOpener(MessageBoxes& messageBoxes, FileDialogs& fileDialogs, const Controls& controls,
                    QObject* parent = nullptr);
    // A hearing still running is cancelled.
    ~RecordingOpener() override;

    // File > Open recording...: a recording chosen in a dialog, opened as Open(path) does.
    void ChooseAndOpen();

    // Starts hearing the recording at path off the window's thread and returns; a modal
    // progress dialog shows the share read, with Cancel. The heard lines are then
    // published, which puts them into the input box. Cancel leaves everything as it was; a
    // recording that cannot be read or ends early is named in a message box with the
    // reason, and nothing is published either. Finished tells when it is over.
    void Open(const QString& path);

    // Opens path as Open(path) does when it holds audio, and tells whether it did: a file
    // opened, dropped or given on the command line may be a recording rather than a log.
    bool OpenIfRecording(const QString& path);

    bool Busy() const { return job_ != nullptr; }

    // Publishes the lines a receiver heard in the recording at path, each with how surely
    // it was heard, and dated when the recording's start is known.
    void ShowHeard(const std::vector<ReceivedLine>& lines,
                   std::optional<RecordingTime> start = std::nullopt, const QString& path = {});

  signals:
    // The share of the recording read, in thousandths, as the progress dialog shows it.
    void Progressed(int permille);
    // The recording at path was heard whole and its text published.
    void Opened(const QString& path);
    // The hearing is over: the lines published, an error told, or cancelled.
    void Finished();

  private:
    void Conclude(const QString& path, const RecordingHeard& heard);
    // That nothing or no frame was heard, and notice (lines of what the recording held
    // that was not sound), in the status line.
    void TellWhatWasHeard(const QString& path, const std::vector<ReceivedLine>& lines,
                          const QString& notice);
    void Cancel();
    void CloseProgress();

    MessageBoxes& messageBoxes_;
    FileDialogs& fileDialogs_;
    Controls controls_;
    QString folder_;  // where the next dialog starts
    std::unique_ptr<WorkerThread<RecordingWorker>> job_;
    QProgressDialog* progress_ = nullptr;  // a child of the window while a job runs
};

}  // namespace selvano
