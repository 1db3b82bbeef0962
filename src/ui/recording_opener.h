// File > Open recording...: a recording heard by the CW receiver in a worker thread, with a
// progress dialog and Cancel, the text it heard then put into the input box. Remembers how
// surely each frame line was heard, to mark the fields heard uncertainly.
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/recording_start_time.h"
#include "receiver/receiver.h"

class QPlainTextEdit;
class QProgressDialog;
class QThread;
class QWidget;

namespace selvano {

class FileDialogs;
class MessageBoxes;
struct TelemetryState;

class RecordingOpener : public QObject {
    Q_OBJECT

  public:
    struct Controls {
        QWidget* window = nullptr;        // parent of the dialogs
        QPlainTextEdit* input = nullptr;  // the input box, which decodes on every change
    };

    RecordingOpener(MessageBoxes& messageBoxes, FileDialogs& fileDialogs, const Controls& controls,
                    QObject* parent = nullptr);
    // A hearing still running is cancelled, and waited for.
    ~RecordingOpener() override;

    // File > Open recording...: a recording chosen in a dialog, opened as Open(path) does.
    void ChooseAndOpen();

    // Starts hearing the recording at path in a worker thread and returns; a modal progress
    // dialog shows the share read, with Cancel. The heard text, a line per line the receiver
    // decoded, then replaces the input box, which decodes it. Cancel leaves the box as it
    // was; a recording that cannot be read or ends early is named in a message box with the
    // reason, and the box stays as it was too. Finished tells when it is over.
    void Open(const QString& path);

    bool Busy() const { return worker_ != nullptr; }

    // Puts the lines a receiver heard into the input box, a line per line, which decodes
    // them; how surely each frame line was heard is kept for MarkHeardUncertainly.
    // Puts the heard lines into the input box, each dated when the recording's start is known.
    void ShowHeard(const std::vector<ReceivedLine>& lines,
                   std::optional<RecordingTime> start = std::nullopt);

    // After a decode of the input box: marks the fields of the frames that were heard
    // uncertainly (a frame line edited since it was heard is no longer known).
    void MarkHeardUncertainly(TelemetryState& telemetry) const;

  signals:
    // The heard text of the recording at path is about to replace the input box.
    void Replacing(const QString& path);
    // The share of the recording read, in thousandths, as the progress dialog shows it.
    void Progressed(int permille);
    // The hearing is over: the box replaced, an error told, or cancelled.
    void Finished();

  private:
    struct Hearing;
    void Conclude();

    MessageBoxes& messageBoxes_;
    FileDialogs& fileDialogs_;
    Controls controls_;
    QString folder_;  // where the next dialog starts
    QThread* worker_ = nullptr;
    QProgressDialog* progress_ = nullptr;
    std::shared_ptr<Hearing> hearing_;  // shared with the worker until it ends
    // Per character confidences of the frame lines of the last recording heard, by the
    // frame line as the decoder normalises it.
    std::map<std::string, std::vector<float>, std::less<>> confidences_;
};

}  // namespace selvano
