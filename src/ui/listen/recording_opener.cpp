#include "ui/listen/recording_opener.h"

#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QStringList>

#include <algorithm>

#include "audio/recording_reader.h"
#include "listen/recording_hearing.h"
#include "reception/reception_feed.h"
#include "ui/listen/recording_worker.h"
#include "ui/window/file_dialogs.h"
#include "ui/window/message_boxes.h"
#include "ui/window/status_line.h"

namespace selvano {

namespace {

constexpr int kProgressSteps = 1000;
// Wide enough for the dialog's title and a long file name.
constexpr int kProgressMinimumWidth = 420;

}  // namespace

RecordingOpener::RecordingOpener(MessageBoxes& messageBoxes, FileDialogs& fileDialogs,
                                 const Controls& controls, QObject* parent)
    : QObject(parent),
      messageBoxes_(messageBoxes),
      fileDialogs_(fileDialogs),
      controls_(controls),
      folder_(QDir::currentPath()) {}

RecordingOpener::~RecordingOpener() = default;

void RecordingOpener::ChooseAndOpen() {
    const QString path = fileDialogs_.OpenFileName(
        controls_.window, tr("Open recording"), folder_,
        tr("Recordings (*.wav *.flac *.ogg *.oga *.aif *.aiff *.au *.caf *.w64);;"
           "All files (*)"));
    if (!path.isEmpty()) {
        Open(path);
    }
}

void RecordingOpener::Open(const QString& path) {
    if (Busy()) {
        return;  // the modal progress dialog keeps a second one from being asked for
    }
    folder_ = QFileInfo(path).absolutePath();

    progress_ = new QProgressDialog(tr("Decoding %1...").arg(QFileInfo(path).fileName()),
                                    tr("Cancel"), 0, kProgressSteps, controls_.window);
    progress_->setWindowTitle(tr("Open recording"));
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setMinimumWidth(kProgressMinimumWidth);
    progress_->setMinimumDuration(0);
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    connect(this, &RecordingOpener::Progressed, progress_, &QProgressDialog::setValue);
    connect(progress_, &QProgressDialog::canceled, this, &RecordingOpener::Cancel);
    progress_->setValue(0);

    job_ = std::make_unique<WorkerThread<RecordingWorker>>();
    job_->Connect(&RecordingWorker::Progressed, this,
                  [this](int permille) { emit Progressed(permille); });
    job_->Connect(&RecordingWorker::Heard, this,
                  [this, path](const RecordingHeard& heard) { Conclude(path, heard); });
    job_->Call([file = QFile::encodeName(path).toStdString()](RecordingWorker& worker) {
        worker.Hear(file);
    });
}

bool RecordingOpener::OpenIfRecording(const QString& path) {
    if (!IsRecording(QFile::encodeName(path).toStdString())) {
        return false;
    }
    Open(path);
    return true;
}

void RecordingOpener::Cancel() {
    // Whatever the worker still hears or sends is dropped with the job.
    job_.reset();
    CloseProgress();
    emit Finished();
}

void RecordingOpener::CloseProgress() {
    if (progress_ != nullptr) {
        progress_->hide();
        progress_->deleteLater();
        progress_ = nullptr;
    }
}

void RecordingOpener::Conclude(const QString& path, const RecordingHeard& heard) {
    // The job has said all it will; it ends once this call has returned.
    QMetaObject::invokeMethod(
        this, [job = std::shared_ptr(std::move(job_))] {}, Qt::QueuedConnection);
    CloseProgress();
    if (heard.result.end == HearingEnd::Failed) {
        QString text = QString::fromStdString(heard.result.error) + QLatin1Char('.');
        if (!heard.result.notice.empty()) {
            text += QLatin1Char('\n') + QString::fromStdString(heard.result.notice);
        }
        messageBoxes_.Warning(controls_.window, tr("Cannot decode the recording"), text);
    } else if (heard.result.end == HearingEnd::Complete) {
        ShowHeard(heard.lines, heard.start, path);
        emit Opened(path);
        TellWhatWasHeard(path, heard.lines, QString::fromStdString(heard.result.notice));
    }
    emit Finished();
}

void RecordingOpener::TellWhatWasHeard(const QString& path, const std::vector<ReceivedLine>& lines,
                                       const QString& notice) {
    if (controls_.status == nullptr) {
        return;
    }
    // What the audio held that was not sound, or what its header got wrong, as the command
    // line says it; a line each there, one status line here.
    QStringList told;
    if (!std::ranges::any_of(lines, [](const ReceivedLine& line) { return line.is_frame; })) {
        const QString name = QFileInfo(path).fileName();
        told << (lines.empty() ? tr("Nothing was heard in %1").arg(name)
                               : tr("No frame was heard in %1, only other text").arg(name));
    }
    if (!notice.isEmpty()) {
        told << notice.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    if (!told.isEmpty()) {
        // Until the next decode, as for a log without frame lines.
        controls_.status->Show(StatusLine::Writer::Decode, told.join(QStringLiteral("; ")));
    }
}

void RecordingOpener::ShowHeard(const std::vector<ReceivedLine>& lines,
                                std::optional<RecordingTime> start, const QString& path) {
    ReceivedLines heard{.source = {.kind = ReceptionSourceKind::Recording,
                                   .name = QFile::encodeName(path).toStdString()},
                        .startsOver = true};
    heard.lines.reserve(lines.size());
    for (const ReceivedLine& line : lines) {
        // A recording whose start is known dates each line it heard, as the command line does.
        heard.lines.push_back(
            {.text = line.text,
             .time = start ? std::optional(ReceivedAt(ReceptionTime(*start), line)) : std::nullopt,
             .confidence = line.confidence,
             .recordingSeconds = line.start_seconds});
    }
    controls_.receptions->Publish(heard);
}

}  // namespace selvano
