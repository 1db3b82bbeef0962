/*
 * Opens a recording by running the receiver over it in a QThread behind a window-modal progress
 * dialog, then puts the heard lines into the input box. Open makes a Hearing that the worker fills
 * and the window's thread reads only in Conclude, which runs on QThread::finished. Progress
 * crosses threads as queued Progressed signals; Cancel and the destructor cross back through an
 * atomic flag. ShowHeard keeps per-character confidences keyed by the normalised frame line, which
 * MarkHeardUncertainly later matches against decoded frames, and dates each text block when the
 * recording's start is known.
 */
#include "ui/recording_opener.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QTextBlock>
#include <QThread>

#include <cmath>

#include "audio/recording_reader.h"
#include "decoder/frame_lines.h"
#include "decoder/heard_uncertainty.h"
#include "decoder/telemetry_state.h"
#include "listen/recording_hearing.h"
#include "ui/file_dialogs.h"
#include "ui/line_reception_times.h"
#include "ui/message_boxes.h"

namespace selvano {

namespace {

// The progress range: the share of the recording read in thousandths, 0 to 1000.
constexpr int kProgressSteps = 1000;

}  // namespace

// What the worker thread fills in; read by the window's thread only once the worker ended.
struct RecordingOpener::Hearing {
    std::string path;
    std::atomic<bool> cancel{false};
    // Starts at -1, so the first report, even 0, differs and is sent.
    std::atomic<int> shownPermille{-1};
    HearingResult result;
    std::vector<ReceivedLine> lines;
    std::optional<RecordingTime> start;  // from the recording's metadata

    // Runs on the worker thread and reaches the opener only through queued invocations, so
    // Progressed is emitted on the opener's thread.
    void Run(RecordingOpener* opener) {
        RecordingOpening opening = OpenRecording(path);
        if (!opening.reader) {
            // An unopenable file ends the hearing as failed with the opening's error; start and
            // lines stay empty.
            result = {HearingEnd::Failed, opening.error};
            return;
        }
        start = opening.reader->StartTime();
        // Appends each batch the receiver hands over, moving the lines rather than copying them.
        const auto take = [&](std::vector<ReceivedLine>&& heard) {
            lines.insert(lines.end(), std::make_move_iterator(heard.begin()),
                         std::make_move_iterator(heard.end()));
        };
        const auto progress = [&](double share) {
            // The cast truncates: a share of 0.4567 gives 456.
            const int permille = static_cast<int>(share * kProgressSteps);
            // Only a change is sent across, so the window's thread is not flooded.
            if (shownPermille.exchange(permille) != permille) {
                QMetaObject::invokeMethod(
                    opener, [opener, permille] { emit opener->Progressed(permille); },
                    Qt::QueuedConnection);
            }
        };
        // The receiver polls the atomic flag that the dialog's Cancel and the destructor set.
        result = HearRecording(*opening.reader, take,
                               {.cancelled = [&] { return cancel.load(); }, .progress = progress});
    }
};

RecordingOpener::RecordingOpener(MessageBoxes& messageBoxes, FileDialogs& fileDialogs,
                                 const Controls& controls, QObject* parent)
    : QObject(parent),
      messageBoxes_(messageBoxes),
      fileDialogs_(fileDialogs),
      controls_(controls),
      folder_(QDir::currentPath()) {}

RecordingOpener::~RecordingOpener() {
    if (worker_ != nullptr) {
        // The worker is told to stop and waited for, so it has returned before this object goes.
        hearing_->cancel = true;
        worker_->wait();
    }
}

void RecordingOpener::ChooseAndOpen() {
    const QString path = fileDialogs_.OpenFileName(
        controls_.window, QStringLiteral("Open recording"), folder_,
        QStringLiteral("Recordings (*.wav *.flac *.ogg *.oga *.aif *.aiff *.au *.caf *.w64);;"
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
    // A fresh Hearing per recording; the worker lambda and the Cancel handler hold their own
    // shared_ptr, so it lives until both let go.
    hearing_ = std::make_shared<Hearing>();
    // Kept in the local 8-bit file name encoding, which Conclude decodes back.
    hearing_->path = QFile::encodeName(path).toStdString();

    progress_ =
        new QProgressDialog(QStringLiteral("Decoding %1...").arg(QFileInfo(path).fileName()),
                            QStringLiteral("Cancel"), 0, kProgressSteps, controls_.window);
    progress_->setWindowTitle(QStringLiteral("Open recording"));
    progress_->setWindowModality(Qt::WindowModal);
    // Shows at once, and stays up at its maximum until Conclude hides it, instead of closing or
    // resetting itself.
    progress_->setMinimumDuration(0);
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    connect(this, &RecordingOpener::Progressed, progress_, &QProgressDialog::setValue);
    connect(progress_, &QProgressDialog::canceled, this,
            [hearing = hearing_] { hearing->cancel = true; });
    progress_->setValue(0);

    worker_ = QThread::create([hearing = hearing_, this] { hearing->Run(this); });
    // Parented to the opener, so the QThread object is deleted with it.
    worker_->setParent(this);
    // finished is delivered to the opener's thread, so Conclude reads the Hearing there after Run
    // has returned.
    connect(worker_, &QThread::finished, this, &RecordingOpener::Conclude);
    worker_->start();
}

void RecordingOpener::Conclude() {
    worker_->deleteLater();
    worker_ = nullptr;
    progress_->hide();
    progress_->deleteLater();
    progress_ = nullptr;
    // Moved out, so hearing_ is empty for the next Open.
    const std::shared_ptr<Hearing> hearing = std::move(hearing_);
    const QString path = QFile::decodeName(QByteArray::fromStdString(hearing->path));

    // A Cancel clicked while the last block was heard still leaves the box as it was.
    if (hearing->cancel || hearing->result.end == HearingEnd::Cancelled) {
        emit Finished();
        return;
    }
    if (hearing->result.end == HearingEnd::Failed) {
        messageBoxes_.Warning(controls_.window, QStringLiteral("Cannot decode the recording"),
                              QString::fromStdString(hearing->result.error) + QLatin1Char('.'));
        emit Finished();
        return;
    }
    // Emitted before ShowHeard changes the box.
    emit Replacing(path);
    ShowHeard(hearing->lines, hearing->start);
    emit Finished();
}

void RecordingOpener::ShowHeard(const std::vector<ReceivedLine>& lines,
                                std::optional<RecordingTime> start) {
    // Confidences of an earlier recording are dropped, even when this one holds no frame lines.
    confidences_.clear();
    std::string text;
    std::string normalised;
    for (const ReceivedLine& line : lines) {
        // Lines are joined by newlines with none after the last, so the n-th line heard fills the
        // n-th text block.
        if (!text.empty()) {
            text += '\n';
        }
        text += line.text;
        // Only lines that normalise as frame lines keep confidences, keyed by the normalised form
        // that a decode later compares.
        if (!NormaliseFrameLine(line.text, normalised)) {
            continue;
        }
        if (auto confidence = FrameLineConfidence(line.text, line.confidence)) {
            // A frame line heard twice keeps the confidences of its last hearing.
            confidences_.insert_or_assign(normalised, std::move(*confidence));
        }
    }
    // The confidences first: the box decodes as soon as its text changes.
    controls_.input->setPlainText(QString::fromStdString(text));
    // A recording whose start is known dates each line it heard, as the command line does.
    if (start) {
        // Walks text blocks and heard lines in step, stopping when the blocks run out.
        QTextBlock block = controls_.input->document()->firstBlock();
        for (const ReceivedLine& line : lines) {
            if (!block.isValid()) {
                break;
            }
            StampReceptionTime(
                block, ReceptionTime(*start) +
                           std::chrono::milliseconds(std::llround(line.start_seconds * 1000)));
            block = block.next();
        }
    }
}

void RecordingOpener::MarkHeardUncertainly(TelemetryState& telemetry) const {
    // With nothing heard from a recording, the decoded fields are left as they are.
    if (confidences_.empty()) {
        return;
    }
    // Frames are numbered 1 to FrameCount; a frame is marked when its raw text equals a normalised
    // line that was heard.
    for (int n = 1; n <= telemetry.FrameCount; ++n) {
        FrameRecord* record = telemetry.Frames.Find(n);
        if (const auto heard = confidences_.find(record->RawText); heard != confidences_.end()) {
            selvano::MarkHeardUncertainly(*record, heard->second);
        }
    }
}

}  // namespace selvano
