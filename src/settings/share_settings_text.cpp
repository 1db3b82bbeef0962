/*
 * Rewrites a settings file's sharing keys while keeping every other line, then replaces the file
 * on disk. WithSharingSettings drops the old sharing lines from the text and appends fresh ones
 * built from the settings. SaveSharingSettings follows links to the real file, refuses one it
 * cannot read whole or may not write, and hands the new text to ReplaceSettingsFile. That function
 * writes a temporary file beside the target, gives it the old permissions, syncs and closes it,
 * and renames it over the target, removing it on any failure.
 */
#include "settings/share_settings_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/file_io.h"
#include "settings/settings_file.h"
#include "settings/settings_lines.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace selvano {
namespace {

namespace fs = std::filesystem;

// %.6g keeps six significant digits, so 48.856614 becomes 48.8566 and 2.3522219 becomes 2.35222.
std::string DegreesText(double degrees) {
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%.6g", degrees);
    return std::string(text, static_cast<std::size_t>(length));
}

}  // namespace

std::string WithSharingSettings(std::string_view text, const ShareSettings& settings) {
    // Only the first line decides the line end: CR LF when it ends so, else LF, also for a text
    // with no line end at all.
    const std::size_t firstEnd = text.find('\n');
    const std::string_view lineEnd =
        firstEnd != std::string_view::npos && firstEnd > 0 && text[firstEnd - 1] == '\r' ? "\r\n"
                                                                                         : "\n";
    std::string kept;
    std::size_t start = 0;
    // line keeps its own end so a kept line is copied byte for byte, while content has its CR and
    // LF stripped for reading the key.
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        std::string_view line = text.substr(start, next - start);
        std::string_view content = line;
        while (!content.empty() && (content.back() == '\n' || content.back() == '\r')) {
            content.remove_suffix(1);
        }
        // The byte-order mark is copied out before the key is read, so it stays even when the
        // first line is a sharing key that is dropped.
        if (start == 0 && content.starts_with("\xEF\xBB\xBF")) {
            kept += "\xEF\xBB\xBF";
            content.remove_prefix(3);
            line.remove_prefix(3);
        }
        const auto key = SettingsLineKey(content);
        // Comments, blank lines and other keys are kept; every sharing line, repeated SHARE_URL
        // lines included, is dropped and written anew below.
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
    // SHARE is always written; each URL gets its own SHARE_URL line in order, and each optional
    // key is written only when set, so an unset latitude leaves no LATITUDE line.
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

namespace {

// The file a chain of links leads to, also when the last one names nothing yet.
fs::path Resolved(fs::path path, std::error_code& error) {
    // At most 40 links are followed, so a loop of links ends. A name that does not exist gives an
    // error from symlink_status and is not a link, which ends the walk; that error is cleared
    // below.
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(path, error)); ++hops) {
        const fs::path target = fs::read_symlink(path, error);
        if (error) {
            return {};
        }
        // A relative target is taken from the folder of the link that holds it.
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    error.clear();  // a name that holds nothing yet is one to write
    return path;
}

}  // namespace

std::string ReplaceSettingsFile(const std::string& path, std::string_view text) {
    std::error_code error;
    const fs::path target = Resolved(platform::PathFromUtf8(path), error);
    if (error) {
        return error.message();
    }
    // The folder is made first, so a settings file in a folder not yet made can still be written.
    fs::create_directories(target.parent_path(), error);
    if (error) {
        return error.message();
    }
    // A name nobody uses: never a file of the operator's own, such as a conf.ini.new.
    const platform::TemporaryFile temporary = platform::CreateTemporaryBeside(target.string());
    if (temporary.fd < 0) {
        return std::strerror(temporary.error);
    }
    const int fd = temporary.fd;
    const std::string& fresh = temporary.path;
    // Each later step runs only while failure is 0, so the first error number is the one reported,
    // and the descriptor is closed in every case.
    int failure = platform::WriteAll(fd, text);
    // The file keeps who may read it: a call sign and a position kept private stay so.
    const fs::file_status old = fs::status(target, error);
    // A target not there yet keeps the temporary file's own permissions; the status error for a
    // missing target is not treated as a failure.
    if (failure == 0 && fs::exists(old)) {
        fs::permissions(fresh, old.permissions(), error);
        failure = error ? error.value() : 0;
    }
    // The data reaches the disk before the rename puts it under the target's name.
    if (failure == 0 && platform::SyncToDisk(fd) != 0) {
        failure = errno;
    }
    if (platform::Close(fd) != 0 && failure == 0) {
        failure = errno;
    }
    if (failure != 0) {
        platform::RemoveFile(fresh);
        return std::strerror(failure);
    }
    // Only a fully written temporary file is renamed over the target; when the rename fails it is
    // removed, so no stray file stays beside the settings.
    fs::rename(fresh, target, error);
    if (error) {
        platform::RemoveFile(fresh);
        return error.message();
    }
    return {};
}

std::string SaveSharingSettings(const std::string& path, const ShareSettings& settings) {
    std::error_code error;
    const fs::path target = Resolved(platform::PathFromUtf8(path), error);
    if (error) {
        return error.message();
    }
    const fs::file_status status = fs::status(target, error);
    std::string text;
    // A file not there yet starts from empty text, so it receives only the sharing lines.
    if (fs::exists(status)) {
        // Written from what was read: a file read in part would lose the rest.
        const SettingsReadResult read = ReadSettingsText(target.string(), text);
        // NotOpened is worded from errno, the system's reason; any other read result is worded by
        // SettingsProblemText.
        if (read != SettingsReadResult::Read) {
            return "it cannot be read (" +
                   (read == SettingsReadResult::NotOpened
                        ? std::string(std::strerror(errno))
                        : SettingsProblemText(read, target.string())) +
                   "), so it is left as it is";
        }
        // The owner write bit is checked everywhere; off Windows, access also checks the running
        // user's own right to write, which the owner bit alone does not tell.
        if ((status.permissions() & fs::perms::owner_write) == fs::perms::none
#ifndef _WIN32
            || ::access(target.c_str(), W_OK) != 0
#endif
        ) {
            return "it is read-only, so it is left as it is";
        }
    }
    return ReplaceSettingsFile(target.string(), WithSharingSettings(text, settings));
}

}  // namespace selvano
