#include "share/frame_sharer.h"

#include "share/share_requests.h"
#include "share/share_sender.h"

namespace selvano {

FrameSharer::FrameSharer(ShareSettings settings, std::filesystem::path queueFolder,
                         std::string version, std::string userAgent, PostLimits limits)
    : settings_(std::move(settings)),
      queueFolder_(std::move(queueFolder)),
      version_(std::move(version)),
      userAgent_(std::move(userAgent)),
      limits_(limits),
      adding_(queueFolder_),
      sending_(queueFolder_) {}

Expected<void, std::string> FrameSharer::Queue(std::span<const ReceivedFrame> frames) {
    const auto now = std::chrono::system_clock::now();
    std::string error;
    std::size_t tooOld = 0;
    for (const ReceivedFrame& frame : frames) {
        bool old = false;
        for (const ShareRequest& request : RequestsFor(frame, settings_, version_)) {
            const auto added = adding_.Add(request, now);
            if (!added) {
                error = added.error();
            } else if (*added == AddOutcome::TooOld) {
                old = true;
            }
        }
        tooOld += old ? 1 : 0;
    }
    std::lock_guard lock(mutex_);
    progress_.tooOld += tooOld;
    if (!error.empty()) {
        progress_.queueProblem = error;
        return Unexpected<std::string>(error);
    }
    return {};
}

ShareProgress FrameSharer::SendRound(const std::atomic<bool>* stop,
                                     const std::atomic<bool>* cancel) {
    std::lock_guard round(sendingMutex_);
    PostLimits limits = limits_;
    limits.cancel = cancel;
    const ShareRound sent = SendDue(
        sending_,
        [&](const ShareRequest& request) {
            return PostForm(request.url, request.body, userAgent_, limits);
        },
        std::chrono::system_clock::now(),
        [&] { return (stop != nullptr && stop->load()) || (cancel != nullptr && cancel->load()); });
    // The sender's queue: the one that knows what it sent and pruned.
    const QueueCounts counts = sending_.Counts();
    std::lock_guard lock(mutex_);
    progress_.shared += sent.sent;
    progress_.waiting = counts.waiting;
    progress_.failed = counts.failed;
    if (!sent.problems.empty()) {
        progress_.sendProblem = sent.problems.back();
    }
    return progress_;
}

ShareProgress FrameSharer::Progress() const {
    std::lock_guard lock(mutex_);
    return progress_;
}

std::string FrameSharer::Summary() const {
    const ShareProgress progress = Progress();
    std::string text = "shared " + std::to_string(progress.shared) + " frame(s) with " +
                       std::to_string(settings_.urls.size()) + " server(s); " +
                       std::to_string(progress.waiting) + " wait in " + queueFolder_.string();
    if (progress.waiting > 0 && !progress.sendProblem.empty()) {
        text += " (last problem: " + progress.sendProblem + ")";
    }
    if (progress.failed > 0) {
        text += "; " + std::to_string(progress.failed) + " refused by a server are kept in " +
                (queueFolder_ / "failed").string();
    }
    if (progress.tooOld > 0) {
        text += "; " + std::to_string(progress.tooOld) + " received more than " +
                std::to_string(kShareWindow.count()) + " days ago are not shared";
    }
    return text;
}

}  // namespace selvano
