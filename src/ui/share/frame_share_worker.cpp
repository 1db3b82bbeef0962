/*
 * Runs one FrameSharer on the worker's thread. Begin starts a repeating timer and sends at once.
 * Take queues the frames it is handed and sends straight away. Every round reports through the
 * Progress signal. The cancel flag is held by reference, so it must outlive the worker.
 */
#include "ui/share/frame_share_worker.h"

namespace selvano {

FrameShareWorker::FrameShareWorker(const CancelFlag& closing, ShareSettings settings,
                                   const std::filesystem::path& queueFolder, std::string version,
                                   std::chrono::milliseconds interval)
    : sharer_(std::move(settings), queueFolder, version, "selvano-decoder/" + version),
      interval_(interval),
      closing_(closing) {}

void FrameShareWorker::Begin() {
    // Made here rather than in the constructor, so the timer belongs to the thread that runs
    // Begin; with this as parent it is deleted with the worker.
    timer_ = new QTimer(this);
    timer_->setInterval(interval_);
    connect(timer_, &QTimer::timeout, this, &FrameShareWorker::SendRound);
    timer_->start();
    // The first round runs at once instead of after one full interval.
    SendRound();
}

void FrameShareWorker::Take(const std::vector<ReceivedFrame>& frames) {
    sharer_.Queue(frames);  // a failure is told with the progress
    SendRound();
}

void FrameShareWorker::SendRound() {
    const ShareProgress progress = sharer_.SendRound(&closing_, &closing_);
    // A queue problem is reported in preference to a send problem; when both are empty the problem
    // text is empty.
    emit Progress(progress,
                  QString::fromStdString(progress.queueProblem.empty() ? progress.sendProblem
                                                                       : progress.queueProblem));
}

}  // namespace selvano
