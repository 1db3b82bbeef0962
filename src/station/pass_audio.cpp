#include "station/pass_audio.h"

#include <sndfile.h>

#include <algorithm>
#include <system_error>
#include <utility>
#include <vector>

#include "audio/recording_start_time.h"

namespace selvano {

namespace {

constexpr std::string_view kPrefix = "selvano-pass-";
constexpr std::string_view kSuffix = ".flac";

std::string UtcForName(ReceptionTime time) {
    std::string text = FormatUtc(std::chrono::floor<std::chrono::seconds>(time));
    std::replace(text.begin(), text.end(), ':', '-');
    return text;
}

// The start a pass file's name gives, or nothing for a file that is not one.
std::optional<RecordingTime> NamedStart(const std::string& name) {
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) {
        return std::nullopt;
    }
    // "2026-12-13T18-37-05Z", perhaps followed by "-2" for a pass heard again.
    const std::string time = name.substr(kPrefix.size(), 20);
    return ParseRecordingTime(time);
}

}  // namespace

struct PassAudioKeeper::File {
    explicit File(SNDFILE* file) : handle(file) {}
    ~File() {
        if (handle != nullptr) {
            sf_close(handle);
        }
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    // Closes the file; false when what it held could not all be written.
    bool Close() { return sf_close(std::exchange(handle, nullptr)) == 0; }
    SNDFILE* handle;
};

std::string PassAudioName(ReceptionTime passStart) {
    return std::string(kPrefix) + UtcForName(passStart) + std::string(kSuffix);
}

PassAudioKeeper::PassAudioKeeper(PassAudioSettings settings,
                                 std::function<void(const std::string&)> tell)
    : settings_(std::move(settings)), tell_(std::move(tell)) {}

PassAudioKeeper::~PassAudioKeeper() = default;

void PassAudioKeeper::Begin(ReceptionTime passStart, ReceptionTime firstSample, double sampleRate) {
    if (file_ != nullptr) {
        End(firstSample);
    }
    std::error_code error;
    std::filesystem::create_directories(settings_.folder, error);
    std::filesystem::path path = settings_.folder / PassAudioName(passStart);
    for (int again = 2; std::filesystem::exists(path, error); ++again) {
        std::string name = PassAudioName(passStart);
        name.insert(name.size() - kSuffix.size(), "-" + std::to_string(again));
        path = settings_.folder / name;
    }
    SF_INFO info{};
    info.samplerate = static_cast<int>(sampleRate);
    info.channels = 1;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* handle = sf_open(path.c_str(), SFM_WRITE, &info);
    if (handle == nullptr) {
        tell_("cannot keep the pass's audio in '" + path.string() + "': " + sf_strerror(nullptr));
        return;
    }
    // Samples beyond full scale are clipped, not wrapped round.
    sf_command(handle, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const std::string start = FormatUtc(std::chrono::floor<std::chrono::seconds>(firstSample));
    sf_set_string(handle, SF_STR_DATE, start.c_str());
    const std::string comment = "SELVANO-II pass starting " +
                                FormatUtc(std::chrono::floor<std::chrono::seconds>(passStart)) +
                                "; first sample recorded " + start;
    sf_set_string(handle, SF_STR_COMMENT, comment.c_str());
    sf_set_string(handle, SF_STR_SOFTWARE, "selvano-cli");
    file_ = std::make_unique<File>(handle);
    writing_ = path;
}

void PassAudioKeeper::Write(std::span<const float> samples) {
    if (file_ == nullptr || samples.empty()) {
        return;
    }
    const auto count = static_cast<sf_count_t>(samples.size());
    if (sf_write_float(file_->handle, samples.data(), count) != count) {
        tell_("the pass's audio '" + writing_.string() +
              "' cannot be written on: " + sf_strerror(file_->handle) + "; it ends here");
        file_.reset();
    }
}

void PassAudioKeeper::End(ReceptionTime now) {
    if (file_ != nullptr) {
        if (!file_->Close()) {
            tell_("the pass's audio '" + writing_.string() + "' could not be finished");
        }
        file_.reset();
        writing_.clear();
    }
    Prune(now);
}

void PassAudioKeeper::Prune(ReceptionTime now) {
    if (!settings_.maxBytes && !settings_.maxAge) {
        return;
    }
    struct Kept {
        std::filesystem::path path;
        RecordingTime start;
        std::uintmax_t bytes;
    };
    std::vector<Kept> kept;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(settings_.folder, error)) {
        const std::string name = entry.path().filename().string();
        const auto start = NamedStart(name);
        std::error_code sizeError;
        if (!start || !entry.is_regular_file(sizeError) || entry.path() == writing_) {
            continue;
        }
        kept.push_back({entry.path(), *start, entry.file_size(sizeError)});
    }
    if (error) {
        tell_("cannot look through the pass audio folder '" + settings_.folder.string() +
              "': " + error.message());
        return;
    }
    std::sort(kept.begin(), kept.end(),
              [](const Kept& a, const Kept& b) { return a.path.filename() < b.path.filename(); });
    std::uintmax_t total = 0;
    for (const Kept& file : kept) {
        total += file.bytes;
    }
    for (const Kept& file : kept) {
        const bool tooOld = settings_.maxAge && now - file.start > *settings_.maxAge;
        const bool tooMuch = settings_.maxBytes && total > *settings_.maxBytes;
        if (!tooOld && !tooMuch) {
            continue;
        }
        std::error_code removeError;
        if (std::filesystem::remove(file.path, removeError)) {
            total -= file.bytes;
            tell_("removed the pass audio '" + file.path.filename().string() + "' (" +
                  (tooOld ? "older than the age kept" : "beyond the size kept") + ")");
        } else if (removeError) {
            tell_("cannot remove the old pass audio '" + file.path.string() +
                  "': " + removeError.message());
        }
    }
}

}  // namespace selvano
