#include "cli/frame_sharing.h"

#include "settings/settings_file.h"
#include "settings/user_folders.h"
#include "share/http_post.h"
#include "share/share_requests.h"
#include "share/share_sender.h"

namespace selvano::cli {

Expected<SharingPlaces, std::string> UserSharingPlaces() {
    const auto settings = UserSettingsFile();
    const auto data = UserDataFolder();
    if (!settings || !data) {
        return Unexpected<std::string>(
            "--share needs your home folder for its settings and queue, and HOME is not set");
    }
    return SharingPlaces{settings->string(), *data / "share-queue"};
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

class FrameSharing::Writer : public FrameWriter {
  public:
    Writer(FrameSharing& sharing, FrameWriter& inner) : sharing_(sharing), inner_(inner) {}
    void Begin(std::string& out) override { inner_.Begin(out); }
    void AppendHead(std::string& out, std::string_view file, std::uint64_t line,
                    std::uint64_t frame, std::string_view raw) override {
        inner_.AppendHead(out, file, line, frame, raw);
    }
    void AppendField(std::string& out, const FrameField& field, std::optional<double> value,
                     bool suspect) override {
        inner_.AppendField(out, field, value, suspect);
    }
    void AppendTail(std::string& out, const DecodedFrame& frame) override {
        inner_.AppendTail(out, frame);
        if (frame.receivedUtc) {
            sharing_.Queue(frame);
        }
    }

  private:
    FrameSharing& sharing_;
    FrameWriter& inner_;
};

FrameSharing::FrameSharing(ShareSettings settings, const std::filesystem::path& queueFolder,
                           std::string version)
    : settings_(std::move(settings)),
      queue_(queueFolder),
      sendQueue_(queueFolder),
      version_(std::move(version)) {}

FrameSharing::~FrameSharing() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (sender_.joinable()) {
        sender_.join();
    }
}

std::unique_ptr<FrameWriter> FrameSharing::Wrap(FrameWriter& inner) {
    return std::make_unique<Writer>(*this, inner);
}

void FrameSharing::Queue(const DecodedFrame& frame) {
    const ReceivedFrame received{std::string(frame.raw), *frame.receivedUtc};
    const auto now = std::chrono::system_clock::now();
    std::string error;
    bool tooOld = false;
    for (const ShareRequest& request : RequestsFor(received, settings_, version_)) {
        const auto added = queue_.Add(request, now);
        if (!added) {
            error = added.error();
        } else if (*added == AddOutcome::TooOld) {
            tooOld = true;
        }
    }
    {
        std::lock_guard lock(mutex_);
        if (!error.empty()) {
            queueError_ = error;
        }
        tooOld_ += tooOld ? 1 : 0;
    }
    wake_.notify_all();
}

void FrameSharing::SendRound() {
    const auto post = [&](const ShareRequest& request) {
        return PostForm(request.url, request.body, "selvano-cli/" + version_);
    };
    // A queue of its own: frames are added and sent as separate files, so the decoding
    // thread never waits for a request in flight.
    const ShareRound round = SendDue(sendQueue_, post, std::chrono::system_clock::now(),
                                     [&] { return stopping_.load(); });
    std::lock_guard lock(mutex_);
    shared_ += round.sent;
    if (!round.problems.empty()) {
        lastProblem_ = round.problems.back();
    }
}

void FrameSharing::SendInBackground(std::chrono::milliseconds interval) {
    sender_ = std::thread([this, interval] {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            lock.unlock();
            SendRound();
            lock.lock();
            wake_.wait_for(lock, interval, [&] { return stopping_.load(); });
        }
    });
}

std::string FrameSharing::Finish() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (sender_.joinable()) {
        sender_.join();
    }
    {
        std::lock_guard lock(mutex_);
        stopping_ = false;
    }
    SendRound();
    // The sender's queue: the one that knows what it sent and pruned.
    const QueueCounts counts = sendQueue_.Counts();
    std::lock_guard lock(mutex_);
    std::string text = "shared " + std::to_string(shared_) + " frame(s) with " +
                       std::to_string(settings_.urls.size()) + " server(s); " +
                       std::to_string(counts.waiting) + " wait in " + queue_.Folder().string();
    if (counts.waiting > 0 && !lastProblem_.empty()) {
        text += " (last problem: " + lastProblem_ + ")";
    }
    if (counts.failed > 0) {
        text += "; " + std::to_string(counts.failed) + " refused by a server are kept in " +
                (queue_.Folder() / "failed").string();
    }
    if (tooOld_ > 0) {
        text += "; " + std::to_string(tooOld_) + " received more than " +
                std::to_string(kShareWindow.count()) + " days ago are not shared";
    }
    return text;
}

std::string FrameSharing::QueueError() const {
    std::lock_guard lock(mutex_);
    return queueError_;
}

}  // namespace selvano::cli
