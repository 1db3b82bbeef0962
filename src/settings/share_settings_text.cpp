#include "settings/share_settings_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/file_io.h"
#include "settings/settings_lines.h"

namespace selvano {
namespace {

namespace fs = std::filesystem;

std::string DegreesText(double degrees) {
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%.6g", degrees);
    return std::string(text, static_cast<std::size_t>(length));
}

}  // namespace

std::string WithSharingSettings(std::string_view text, const ShareSettings& settings) {
    const std::size_t firstEnd = text.find('\n');
    const std::string_view lineEnd =
        firstEnd != std::string_view::npos && firstEnd > 0 && text[firstEnd - 1] == '\r' ? "\r\n"
                                                                                         : "\n";
    std::string kept;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        std::string_view line = text.substr(start, next - start);
        std::string_view content = line;
        while (!content.empty() && (content.back() == '\n' || content.back() == '\r')) {
            content.remove_suffix(1);
        }
        if (start == 0 && content.starts_with("\xEF\xBB\xBF")) {
            kept += "\xEF\xBB\xBF";
            content.remove_prefix(3);
            line.remove_prefix(3);
        }
        const auto key = SettingsLineKey(content);
        if (!key || !IsSharingKey(*key)) {
            kept += line;
            if (end == std::string_view::npos && !line.empty()) {
                kept += lineEnd;  // the last line had no end; the new lines follow it
            }
        }
        start = next;
    }

    const auto add = [&](std::string_view key, const std::string& value) {
        kept += key;
        kept += " = ";
        kept += value;
        kept += lineEnd;
    };
    add("SHARE", settings.on ? "ON" : "OFF");
    for (const std::string& url : settings.urls) {
        add("SHARE_URL", url);
    }
    if (!settings.callSign.empty()) {
        add("CALLSIGN", settings.callSign);
    }
    if (settings.latitude) {
        add("LATITUDE", DegreesText(*settings.latitude));
    }
    if (settings.longitude) {
        add("LONGITUDE", DegreesText(*settings.longitude));
    }
    if (settings.noradId) {
        add("NORAD_ID", std::to_string(*settings.noradId));
    }
    return kept;
}

std::string ReplaceSettingsFile(const std::string& path, std::string_view text) {
    std::error_code error;
    fs::path target = platform::PathFromUtf8(path);
    if (fs::is_symlink(target, error)) {
        target = fs::weakly_canonical(target, error);
        if (error) {
            return error.message();
        }
    }
    fs::create_directories(target.parent_path(), error);
    if (error) {
        return error.message();
    }
    const fs::path fresh = fs::path(target.string() + ".new");
    fs::remove(fresh, error);
    const std::string freshPath = fresh.string();
    const int fd = platform::CreateNewFile(freshPath);
    if (fd < 0) {
        return std::strerror(errno);
    }
    std::size_t written = 0;
    while (written < text.size()) {
        const long long n = platform::WriteSome(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            const int failure = n < 0 ? errno : EIO;
            platform::Close(fd);
            platform::RemoveFile(freshPath);
            return std::strerror(failure);
        }
        written += static_cast<std::size_t>(n);
    }
    if (platform::SyncToDisk(fd) != 0 || platform::Close(fd) != 0) {
        const int failure = errno;
        platform::RemoveFile(freshPath);
        return std::strerror(failure);
    }
    fs::rename(fresh, target, error);
    if (error) {
        platform::RemoveFile(freshPath);
        return error.message();
    }
    return {};
}

}  // namespace selvano
