/*
 * Runs frame sharing in a worker thread and reports its progress on the status line. Apply
 * replaces any running job with one built from the settings, or leaves sharing off when they are
 * not ready. Received passes the dated frame lines of each reception to the job, and the job's
 * Progress signal comes back to ShowProgress. ShowProgress composes one status text and shows it
 * only when it changed.
 */
#include "ui/share/frame_share_controller.h"

#include "decoder/frame_lines.h"
#include "reception/received_lines.h"
#include "ui/share/frame_share_worker.h"
#include "ui/window/status_line.h"

namespace selvano {

FrameShareController::FrameShareController(StatusLine* status, QObject* parent)
    : QObject(parent), status_(status) {}

// Closing does not wait for a server: a request in flight ends with the job.
FrameShareController::~FrameShareController() = default;

void FrameShareController::Apply(const ShareSettings& settings,
                                 const std::filesystem::path& queueFolder,
                                 const std::string& version,
                                 std::chrono::milliseconds sendInterval) {
    // The old job goes first, so changed settings never leave two jobs running, and settings that
    // are not ready leave sharing stopped.
    Stop();
    if (!SharingReady(settings)) {
        return;
    }
    // Kept for HeldText in ShowProgress.
    queueFolder_ = queueFolder;
    job_ = std::make_unique<WorkerThread<FrameShareWorker>>(settings, queueFolder, version,
                                                            sendInterval);
    job_->Connect(&FrameShareWorker::Progress, this,
                  [this](const ShareProgress& progress, const QString& problem) {
                      ShowProgress(progress, problem);
                  });
    // Begin is called only after the Progress signal is connected.
    job_->Call([](FrameShareWorker& worker) { worker.Begin(); });
}

void FrameShareController::Stop() {
    if (job_ == nullptr) {
        return;
    }
    job_.reset();
    // The job's status text is withdrawn with it; Stop without a job does nothing.
    status_->Withdraw(StatusLine::Writer::Share);
}

void FrameShareController::Received(const ReceivedLines& lines) {
    if (job_ == nullptr) {
        return;
    }
    std::vector<ReceivedFrame> frames;
    std::string frame;
    for (const Reception& line : lines.lines) {
        // Only lines that carry a reception time and normalise as frame lines are shared, in their
        // normalised form.
        if (line.time && NormaliseFrameLine(line.text, frame)) {
            frames.push_back({frame, *line.time});
        }
    }
    // A reception without such lines calls nothing on the worker.
    if (!frames.empty()) {
        job_->Call([frames](FrameShareWorker& worker) { worker.Take(frames); });
    }
}

void FrameShareController::ShowProgress(const ShareProgress& progress, const QString& problem) {
    // Always starts with the shared and waiting counts, for example "Shared 12 frame(s); 3
    // waiting"; each other count is added only when above zero.
    QString text = tr("Shared %1 frame(s); %2 waiting").arg(progress.shared).arg(progress.waiting);
    if (progress.failed > 0) {
        text += tr("; %1 refused by a server (File > Sharing...)").arg(progress.failed);
    }
    if (progress.tooOld > 0) {
        text += tr("; %1 received more than %2 days ago not shared")
                    .arg(progress.tooOld)
                    .arg(kShareWindow.count());
    }
    if (progress.notQueued > 0) {
        text += tr("; %1 could not be queued (%2)")
                    .arg(progress.notQueued)
                    .arg(QString::fromStdString(progress.queueProblem));
    }
    if (progress.unmarked > 0) {
        text += tr("; %1 taken by a server could not be marked as sent").arg(progress.unmarked);
    }
    if (const std::string held = HeldText(progress, queueFolder_); !held.empty()) {
        text += "; " + QString::fromStdString(held);
    }
    // The server's problem is added only while frames are still waiting.
    if (progress.waiting > 0 && !problem.isEmpty()) {
        text += tr(" (%1)").arg(problem);
    }
    // A report that changes nothing is not shown again on the status line.
    if (text != lastProgress_) {
        lastProgress_ = text;
        status_->Show(StatusLine::Writer::Share, text);
    }
}

}  // namespace selvano
