/*
 * Reads conf.ini into memory and applies it line by line through an applier callback. ReadSettings
 * first calls ReadSettingsText, which opens the file, checks its status on the open descriptor and
 * reads at most a little past kSettingsFileLimit. When reading fails part-way, a partly read last
 * line is dropped. ApplySettingsStream then strips the byte-order mark and any CR from each line
 * and passes it to SettingsLineEffect. The ScreenshotSettings overloads use ApplySettingsEffect as
 * the applier.
 */
#include "settings/settings_file.h"

#include <cerrno>
#include <cstdint>
#include <sstream>

#include "platform/file_io.h"

namespace selvano {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Closes a file descriptor when it goes out of scope.
class OpenFile {
  public:
    // Takes ownership of fd; a negative descriptor from a failed open is never closed, and with
    // copying deleted each descriptor is closed only once.
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile() {
        if (fd_ >= 0) {
            platform::Close(fd_);
        }
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int Get() const { return fd_; }

  private:
    int fd_;
};

struct FileText {
    std::string text;
    bool complete = false;  // false: a read failed after text
};

// Stops once more than limit bytes have come, so a file that grew after its size was
// checked still shows itself too long.
FileText ReadUpTo(int fd, std::size_t limit) {
    FileText file;
    char buffer[16384];
    // A 1 MiB file with a 1 MiB limit keeps the loop running until a read returns 0, so it is
    // complete. A file one byte longer ends the loop with size above the limit, which the caller
    // reports as TooLarge, so the complete flag set after the loop does not matter.
    while (file.text.size() <= limit) {
        const long long got = platform::ReadSome(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried rather than counted as a failure.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Any other error returns the bytes read so far with complete left false.
        if (got < 0) {
            return file;
        }
        if (got == 0) {
            file.complete = true;
            return file;
        }
        file.text.append(buffer, static_cast<std::size_t>(got));
    }
    file.complete = true;
    return file;
}

}  // namespace

void ApplySettingsEffect(const SettingsEffect& effect, ScreenshotSettings& settings) {
    if (const auto* path = std::get_if<SetImagePath>(&effect)) {
        settings.ImagePath = path->value;
        settings.imagePathSet = true;
    } else if (const auto* button = std::get_if<SetScreenshotButtonVisible>(&effect)) {
        settings.screenshotButtonVisible = button->visible;
    }
}

SettingsReadResult ApplySettingsStream(std::istream& in, const SettingsApplier& apply) {
    std::string line;
    bool firstLine = true;
    // getline fails on a read error as at the end, so the line cut short is never seen.
    while (std::getline(in, line)) {
        // Only the first line's start is checked, so the same bytes later in the file stay as they
        // are.
        if (firstLine && line.starts_with(kByteOrderMark)) {
            line.erase(0, kByteOrderMark.size());
        }
        firstLine = false;
        if (line.ends_with('\r')) {
            line.pop_back();
        }
        if (const auto effect = SettingsLineEffect(line)) {
            apply(*effect);
        }
    }
    // Reaching the end sets eof and fail but not bad, so only a real read error gives ReadFailed.
    return in.bad() ? SettingsReadResult::ReadFailed : SettingsReadResult::Read;
}

SettingsReadResult ApplySettingsStream(std::istream& in, ScreenshotSettings& settings) {
    return ApplySettingsStream(in,
                               [&](const SettingsEffect& e) { ApplySettingsEffect(e, settings); });
}

SettingsReadResult ReadSettings(const std::string& configPath, ScreenshotSettings& settings) {
    return ReadSettings(configPath,
                        [&](const SettingsEffect& e) { ApplySettingsEffect(e, settings); });
}

SettingsReadResult ReadSettingsText(const std::string& configPath, std::string& text) {
    text.clear();
    // The status is taken from the open descriptor, not the path, so the file that was checked is
    // the file that gets read.
    const OpenFile file(platform::OpenForReading(configPath));
    if (file.Get() < 0) {
        // If opening a folder fails with EISDIR, it counts as NotRegularFile. A folder that does
        // open is caught by the status check below.
        return errno == EISDIR ? SettingsReadResult::NotRegularFile : SettingsReadResult::NotOpened;
    }
    platform::OpenFileStatus status;
    if (platform::StatusOf(file.Get(), status) != 0) {
        return SettingsReadResult::NotOpened;
    }
    if (!status.regular) {
        return SettingsReadResult::NotRegularFile;
    }
    // This refuses an oversized file before any read. The check after the read catches a file that
    // grew in the meantime.
    if (status.size > kSettingsFileLimit) {
        return SettingsReadResult::TooLarge;
    }
    FileText read = ReadUpTo(file.Get(), kSettingsFileLimit);
    if (read.text.size() > kSettingsFileLimit) {
        return SettingsReadResult::TooLarge;
    }
    text = std::move(read.text);
    // The text is kept even on failure, so callers can still use the lines before the failure.
    return read.complete ? SettingsReadResult::Read : SettingsReadResult::ReadFailed;
}

SettingsReadResult ReadSettings(const std::string& configPath, const SettingsApplier& apply) {
    std::string text;
    const SettingsReadResult read = ReadSettingsText(configPath, text);
    // NotOpened, NotRegularFile and TooLarge return here without applying anything.
    if (read != SettingsReadResult::Read && read != SettingsReadResult::ReadFailed) {
        return read;
    }
    if (read == SettingsReadResult::ReadFailed) {
        // A line cut short by the failure is not applied.
        const std::size_t lineEnd = text.rfind('\n');
        text.resize(lineEnd == std::string::npos ? 0 : lineEnd + 1);
    }
    std::istringstream lines(std::move(text));
    const SettingsReadResult result = ApplySettingsStream(lines, apply);
    // A read failure in the file takes precedence over the stream's own result.
    return read == SettingsReadResult::Read ? result : SettingsReadResult::ReadFailed;
}

std::string SettingsProblemText(SettingsReadResult result, std::string_view configPath) {
    const std::string file(configPath);
    switch (result) {
        case SettingsReadResult::Read:
        // A missing file is normal, so it gets no message.
        case SettingsReadResult::NotOpened:
            return {};
        case SettingsReadResult::ReadFailed:
            return file + " could not be read to its end; the lines before the failure apply";
        case SettingsReadResult::NotRegularFile:
            return file + " is not a regular file; the default settings apply";
        case SettingsReadResult::TooLarge:
            // With the 1024 * 1024 limit this reads "larger than 1 MiB".
            return file + " is larger than " + std::to_string(kSettingsFileLimit / (1024 * 1024)) +
                   " MiB; the default settings apply";
    }
    return {};
}

}  // namespace selvano
