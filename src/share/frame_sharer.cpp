/*
 * Queues received frames as requests on disk and sends what is due in rounds, counting the results
 * in progress_. Queue builds each frame's requests with RequestsFor, adds them through adding_,
 * and counts frames that were too old or could not be queued. SendRound, one round at a time under
 * sendingMutex_, posts due requests from sending_ through PostForm and then refreshes the counts
 * from sending_. Queue, SendRound and Progress touch progress_ only under mutex_, and Summary and
 * Faulty read it through Progress. The constructor recovers the queue before any frame can be
 * queued.
 */
#include "share/frame_sharer.h"

#include <algorithm>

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
      sending_(queueFolder_),
      servers_(settings_.urls.begin(), settings_.urls.end()) {
    // Before anything is queued: what a killed program left must not block a new request.
    sending_.Recover();
    // Each damaged entry overwrites sendProblem, so only the last one is kept.
    for (std::string& damaged : sending_.TakeDamaged()) {
        progress_.sendProblem = std::move(damaged);
    }
}

Expected<void, std::string> FrameSharer::Queue(std::span<const ReceivedFrame> frames) {
    const auto now = std::chrono::system_clock::now();
    std::vector<ShareRequest> requests;
    // AddAll gives one result per request, and frameOf maps each result back to its frame.
    std::vector<std::size_t> frameOf;  // which frame each request shares
    for (std::size_t i = 0; i < frames.size(); ++i) {
        for (ShareRequest& request : RequestsFor(frames[i], settings_, version_)) {
            requests.push_back(std::move(request));
            frameOf.push_back(i);
        }
    }
    // All requests are added in one call; a frame counts at most once as too old and once as lost,
    // however many of its requests did so, and only the last error is kept.
    const auto added = adding_.AddAll(requests, now);
    std::string error;
    std::vector<bool> old(frames.size(), false);
    std::vector<bool> lost(frames.size(), false);
    for (std::size_t n = 0; n < added.size(); ++n) {
        if (!added[n]) {
            error = added[n].error();
            lost[frameOf[n]] = true;
        } else if (*added[n] == AddOutcome::TooOld) {
            old[frameOf[n]] = true;
        }
    }
    // mutex_ is taken only after the disk work, so a reader of the progress never waits for the
    // queue's writing.
    std::lock_guard lock(mutex_);
    progress_.tooOld += static_cast<std::size_t>(std::count(old.begin(), old.end(), true));
    progress_.notQueued += static_cast<std::size_t>(std::count(lost.begin(), lost.end(), true));
    if (!error.empty()) {
        progress_.queueProblem = error;
        // Requests that were added stay queued even when this call reports an error.
        return Unexpected<std::string>(error);
    }
    return {};
}

ShareProgress FrameSharer::SendRound(const std::atomic<bool>* stop,
                                     const std::atomic<bool>* cancel) {
    std::lock_guard round(sendingMutex_);
    // A copy of the limits carries this round's cancel flag, so limits_ itself is never changed.
    PostLimits limits = limits_;
    limits.cancel = cancel;
    const ShareRound sent = SendDue(
        sending_,
        [&](const ShareRequest& request) {
            return PostForm(request.url, request.body, userAgent_, limits);
        },
        std::chrono::system_clock::now(), servers_,
        [&] { return (stop != nullptr && stop->load()) || (cancel != nullptr && cancel->load()); });
    // The sender's queue: the one that knows what it sent and pruned.
    const QueueCounts counts = sending_.Counts();
    std::lock_guard lock(mutex_);
    progress_.shared += sent.sent;
    progress_.unmarked += sent.unmarked;
    // held is rebuilt every round, and addresses that differ only in their password share one
    // entry.
    progress_.held.clear();
    std::size_t held = 0;
    for (const auto& [url, count] : sent.held) {
        progress_.held[WithoutPassword(url)] += count;
        held += count;
    }
    // Held frames are taken off the waiting count; the check keeps the unsigned value from
    // wrapping, so 5 waiting and 7 held give 0.
    progress_.waiting = counts.waiting >= held ? counts.waiting - held : 0;
    progress_.failed = counts.failed;
    if (!sent.problems.empty()) {
        progress_.sendProblem = sent.problems.back();
    }
    // A frame taken by a server but not marked as sent is a queue fault, so its reason also
    // becomes the queue problem that Summary shows.
    if (sent.unmarked > 0) {
        progress_.queueProblem = progress_.sendProblem;
    }
    return progress_;
}

ShareProgress FrameSharer::Progress() const {
    std::lock_guard lock(mutex_);
    return progress_;
}

std::string HeldText(const ShareProgress& progress, const std::filesystem::path& queueFolder) {
    std::string text;
    for (const auto& [url, count] : progress.held) {
        // One clause per server, joined by semicolons.
        text += (text.empty() ? "" : "; ") + std::to_string(count) + " frame(s) are held for " +
                url + ", a server no longer in SHARE_URL";
    }
    if (!text.empty()) {
        text +=
            " (kept, not sent: put the server back in SHARE_URL to send them, or delete "
            "the files in " +
            (queueFolder / "waiting").string() + " whose first line is its address to drop them)";
    }
    return text;
}

// Frames that were too old and frames a server refused do not count as faults.
bool FrameSharer::Faulty() const {
    const ShareProgress progress = Progress();
    return progress.notQueued > 0 || progress.unmarked > 0;
}

std::string FrameSharer::Summary() const {
    const ShareProgress progress = Progress();
    // The server count comes from the settings' URLs with repeats included, while servers_ holds
    // each address once.
    std::string text = "shared " + std::to_string(progress.shared) + " frame(s) with " +
                       std::to_string(settings_.urls.size()) + " server(s); " +
                       std::to_string(progress.waiting) + " wait in " + queueFolder_.string();
    // The last problem is shown only while frames still wait.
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
    if (progress.notQueued > 0) {
        text += "; " + std::to_string(progress.notQueued) +
                " could not be queued and are not shared (" + progress.queueProblem + ")";
    }
    if (progress.unmarked > 0) {
        text += "; " + std::to_string(progress.unmarked) +
                " were taken by a server but could not be marked as sent (" +
                progress.queueProblem + ")";
    }
    if (const std::string held = HeldText(progress, queueFolder_); !held.empty()) {
        text += "; " + held;
    }
    return text;
}

}  // namespace selvano
