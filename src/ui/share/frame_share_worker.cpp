#include "ui/share/frame_share_worker.h"

#include "share/http_post.h"
#include "share/share_requests.h"
#include "share/share_sender.h"

namespace selvano {

FrameShareWorker::FrameShareWorker(const CancelFlag& closing, ShareSettings settings,
                                   const std::filesystem::path& queueFolder, std::string version,
                                   std::chrono::milliseconds interval)
    : settings_(std::move(settings)),
      queue_(queueFolder),
      version_(std::move(version)),
      interval_(interval),
      closing_(closing) {}

void FrameShareWorker::Begin() {
    timer_ = new QTimer(this);
    timer_->setInterval(interval_);
    connect(timer_, &QTimer::timeout, this, &FrameShareWorker::SendRound);
    timer_->start();
    SendRound();
}

void FrameShareWorker::Take(const QList<SharedLine>& lines) {
    const auto now = std::chrono::system_clock::now();
    for (const SharedLine& line : lines) {
        const ReceivedFrame frame{line.line.toStdString(),
                                  ReceptionTime(std::chrono::milliseconds(line.receivedMs))};
        bool tooOld = false;
        for (const ShareRequest& request : RequestsFor(frame, settings_, version_)) {
            const auto added = queue_.Add(request, now);
            if (!added) {
                queueProblem_ = QString::fromStdString(added.error());
            } else if (*added == AddOutcome::TooOld) {
                tooOld = true;
            }
        }
        tooOld_ += tooOld ? 1 : 0;
    }
    SendRound();
}

void FrameShareWorker::SendRound() {
    PostLimits limits;
    limits.cancel = &closing_;
    const std::string agent = "selvano-decoder/" + version_;
    const ShareRound round = SendDue(
        queue_,
        [&](const ShareRequest& request) {
            return PostForm(request.url, request.body, agent, limits);
        },
        std::chrono::system_clock::now(), [&] { return closing_.load(); });
    shared_ += round.sent;
    const QueueCounts counts = queue_.Counts();
    QString problem = queueProblem_;
    if (problem.isEmpty() && !round.problems.empty()) {
        problem = QString::fromStdString(round.problems.back());
    }
    emit Progress({shared_, counts.waiting, counts.failed, tooOld_}, problem);
}

}  // namespace selvano
