/*
 * Runs the sender's rounds in the worker's own thread. Begin starts a timer that calls SendRound
 * every interval and also sends once at once. Take turns handed lines into reception-timed frames,
 * queues them and sends. Each round emits Progress, naming the queue's problem ahead of the
 * send's.
 */
#include "ui/frame_share_worker.h"

#include <vector>

namespace selvano {

FrameShareWorker::FrameShareWorker(ShareSettings settings, const std::filesystem::path& queueFolder,
                                   std::string version, std::chrono::milliseconds interval,
                                   const std::atomic<bool>& closing)
    : sharer_(std::move(settings), queueFolder, version, "selvano-decoder/" + version),
      interval_(interval),
      closing_(closing) {}

void FrameShareWorker::Begin() {
    // The timer is made here rather than in the constructor, so it belongs to the worker's thread;
    // the controller invokes Begin queued after that thread starts.
    timer_ = new QTimer(this);
    timer_->setInterval(interval_);
    connect(timer_, &QTimer::timeout, this, &FrameShareWorker::SendRound);
    timer_->start();
    SendRound();
}

void FrameShareWorker::Take(const QList<SharedLine>& lines) {
    std::vector<ReceivedFrame> frames;
    frames.reserve(static_cast<std::size_t>(lines.size()));
    for (const SharedLine& line : lines) {
        frames.push_back(
            {line.line.toStdString(), ReceptionTime(std::chrono::milliseconds(line.receivedMs))});
    }
    sharer_.Queue(frames);  // a failure is told with the progress
    SendRound();
}

void FrameShareWorker::SendRound() {
    const ShareProgress progress = sharer_.SendRound(&closing_, &closing_);
    emit Progress(progress,
                  QString::fromStdString(progress.queueProblem.empty() ? progress.sendProblem
                                                                       : progress.queueProblem));
}

}  // namespace selvano
