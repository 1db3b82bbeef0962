/*
 * Prepares and drives --share. UserSharingPlaces and SharingSettingsFrom find the settings file
 * and the queue folder, and check the settings. FrameSharing taps the output writer: Take holds
 * the timed frames under pendingMutex_, and QueuePending hands them to the FrameSharer. That
 * happens when a batch of 1000 fills on the decoding thread, in each round of the background
 * sender, and in Finish. The sender sleeps on wake_ between rounds; StopSending wakes and joins it
 * before Finish queues and sends one last time.
 */
#include "cli/frame_sharing.h"

#include <cstdio>

#include "records/tapped_frame_writer.h"
#include "settings/settings_file.h"
#include "settings/user_folders.h"
#include "share/share_requests.h"

namespace selvano::cli {

Expected<SharingPlaces, std::string> UserSharingPlaces() {
    const auto settings = UserSettingsFile();
    const auto data = UserDataFolder();
    // Both places hang off the home folder, so if either is missing, neither is given.
    if (!settings || !data) {
        return Unexpected<std::string>(
            "--share needs your home folder for its settings and queue, and HOME is not set");
    }
    return SharingPlaces{settings->string(), ShareQueueFolder(*data)};
}

Expected<ShareSettings, std::string> SharingSettingsFrom(const std::string& settingsFile) {
    ShareSettings settings;
    const SettingsReadResult read = ReadSettings(
        settingsFile, [&](const SettingsEffect& e) { ApplySettingsEffect(e, settings); });
    if (const std::string problem = SettingsProblemText(read, settingsFile); !problem.empty()) {
        return Unexpected<std::string>("--share: " + problem);
    }
    std::vector<std::string> problems = ShareSetupProblems(settings);
    if (!settings.on) {
        // SHARE=ON goes first, and all problems join into one line, as "--share cannot start: in
        // FILE SHARE=ON is not set; ...".
        problems.insert(problems.begin(), "SHARE=ON is not set");
    }
    if (!problems.empty()) {
        std::string text = "--share cannot start: in " + settingsFile;
        for (std::size_t i = 0; i < problems.size(); ++i) {
            text += (i == 0 ? " " : "; ") + problems[i];
        }
        return Unexpected<std::string>(text);
    }
    return settings;
}

namespace {

// Frames held before they are queued together: one flush of the disk per this many.
constexpr std::size_t kBatch = 1000;

}  // namespace

FrameSharing::FrameSharing(ShareSettings settings, const std::filesystem::path& queueFolder,
                           const std::string& version)
    : sharer_(std::move(settings), queueFolder, version, "selvano-cli/" + version) {}

FrameSharing::~FrameSharing() {
    StopSending();
}

std::unique_ptr<FrameWriter> FrameSharing::Wrap(FrameWriter& inner) {
    return std::make_unique<TappedFrameWriter>(inner,
                                               [this](const DecodedFrame& frame) { Take(frame); });
}

void FrameSharing::Take(const DecodedFrame& frame) {
    bool full = false;
    {
        // The counters are kept under the same lock, since Finish reads them under it from another
        // thread.
        std::lock_guard lock(pendingMutex_);
        if (!frame.receivedUtc) {
            ++untimed_;
            return;
        }
        ++timed_;
        ReceivedFrame received{std::string(frame.raw), *frame.receivedUtc};
        if (frame.sky) {
            received.azimuthDeg = frame.sky->azimuthDeg;
            received.elevationDeg = frame.sky->elevationDeg;
        }
        pending_.push_back(std::move(received));
        full = pending_.size() >= kBatch;
    }
    // QueuePending takes pendingMutex_ itself, so it is called only after the lock is let go.
    if (full) {
        QueuePending();
    }
}

void FrameSharing::QueuePending() {
    // One caller queues at a time, so the counts of frames not queued are told in order.
    std::lock_guard queueing(queueingMutex_);
    std::vector<ReceivedFrame> frames;
    {
        std::lock_guard lock(pendingMutex_);
        // The swap empties pending_ under a short lock, so decoding can go on adding frames while
        // the batch is queued.
        frames.swap(pending_);
    }
    if (frames.empty()) {
        return;
    }
    if (sharer_.Queue(frames)) {
        return;
    }
    const ShareProgress progress = sharer_.Progress();
    // notQueued is a running total; taking away what was told before gives this batch's loss: a
    // total of 5 after 2 told prints 3.
    std::fprintf(stderr, "selvano-cli: %zu frame(s) could not be queued for sharing: %s\n",
                 progress.notQueued - toldNotQueued_, progress.queueProblem.c_str());
    toldNotQueued_ = progress.notQueued;
}

void FrameSharing::SendInBackground(std::chrono::milliseconds interval) {
    sender_ = std::thread([this, interval] {
        // The lock is held only to wait; it is let go for queuing and sending, so StopSending can
        // set stopping_ and notify without waiting for a round.
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            lock.unlock();
            QueuePending();
            sharer_.SendRound(&stopping_);
            lock.lock();
            // With the predicate, a notify that comes before the wait still ends it, and a
            // spurious wakeup waits again.
            wake_.wait_for(lock, interval, [&] { return stopping_.load(); });
        }
    });
}

void FrameSharing::StopSending() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (sender_.joinable()) {
        sender_.join();
    }
    // The flag is cleared so that Finish's last SendRound, which is handed the same flag, is not
    // told to stop; a second call from the destructor finds sender_ no longer joinable.
    stopping_ = false;
}

std::string FrameSharing::Finish() {
    StopSending();
    QueuePending();
    sharer_.SendRound(&stopping_);
    std::string summary = sharer_.Summary();
    std::lock_guard lock(pendingMutex_);
    // When no frame had a time, the cause and the options that give times are spelled out;
    // otherwise only the untimed count is added.
    if (untimed_ > 0 && timed_ == 0) {
        summary += "; none of the " + std::to_string(untimed_) +
                   " frame(s) had a reception time, and a frame without one is never shared: "
                   "read a time-stamped log with --scan, or give a recording its start with "
                   "--start-time";
    } else if (untimed_ > 0) {
        summary +=
            "; " + std::to_string(untimed_) + " frame(s) without a reception time were not shared";
    }
    return summary;
}

bool FrameSharing::Faulty() const {
    return sharer_.Faulty();
}

}  // namespace selvano::cli
