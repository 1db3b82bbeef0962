#include "cli/frame_sharing.h"

#include "settings/settings_file.h"
#include "settings/user_folders.h"
#include "share/share_requests.h"

namespace selvano::cli {

Expected<SharingPlaces, std::string> UserSharingPlaces() {
    const auto settings = UserSettingsFile();
    const auto data = UserDataFolder();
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
    Writer(FrameSharer& sharer, FrameWriter& inner, std::atomic<std::uint64_t>& undated)
        : sharer_(sharer), inner_(inner), undated_(undated) {}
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
            const ReceivedFrame received{std::string(frame.raw), *frame.receivedUtc};
            sharer_.Queue({&received, 1});
        } else {
            ++undated_;
        }
    }

  private:
    FrameSharer& sharer_;
    FrameWriter& inner_;
    std::atomic<std::uint64_t>& undated_;
};

FrameSharing::FrameSharing(ShareSettings settings, const std::filesystem::path& queueFolder,
                           const std::string& version)
    : sharer_(std::move(settings), queueFolder, version, "selvano-cli/" + version) {}

FrameSharing::~FrameSharing() {
    StopSending();
}

std::unique_ptr<FrameWriter> FrameSharing::Wrap(FrameWriter& inner) {
    return std::make_unique<Writer>(sharer_, inner, undated_);
}

void FrameSharing::SendInBackground(std::chrono::milliseconds interval) {
    sender_ = std::thread([this, interval] {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            lock.unlock();
            sharer_.SendRound(&stopping_);
            lock.lock();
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
    stopping_ = false;
}

std::string FrameSharing::Finish() {
    StopSending();
    sharer_.SendRound(&stopping_);
    return sharer_.Summary();
}

std::string FrameSharing::QueueError() const {
    return sharer_.Progress().queueProblem;
}

std::string FrameSharing::UndatedNote() const {
    const std::uint64_t undated = undated_;
    if (undated == 0) {
        return {};
    }
    return std::to_string(undated) + (undated == 1 ? " frame was" : " frames were") +
           " not shared: nothing told when it was received (a time stamp in UTC or with its "
           "offset on the frame's own line, with --scan; the time a followed line arrived; "
           "--start-time or the metadata of a recording)";
}

}  // namespace selvano::cli
