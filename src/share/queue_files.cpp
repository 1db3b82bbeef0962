#include "share/queue_files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/file_io.h"

namespace selvano {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTemporaryMark = ".tmp";  // as platform::CreateTemporaryBeside names

// A fresh temporary file beside path, locked at once. A tidier that took it between the
// two holds the lock and removes it: another name is taken.
platform::TemporaryFile CreateHeldTemporary(const std::string& path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        platform::TemporaryFile temporary = platform::CreateTemporaryBeside(path, true);
        if (temporary.fd < 0 || platform::LockWithoutWaiting(temporary.fd) == 0) {
            return temporary;
        }
        platform::Close(temporary.fd);
    }
    return {-1, {}, EEXIST};
}

// Writes text under path unless something stands there: 0, EEXIST or the error.
int WriteUnderNewName(const std::string& path, std::string_view text) {
    int error = ENOENT;
    // A tidier may remove the file in the instant between its making and its locking (it
    // took it for a dead writer's): then the name is gone at the rename, and it is written
    // again.
    for (int attempt = 0; attempt < 3 && error == ENOENT; ++attempt) {
        const platform::TemporaryFile temporary = CreateHeldTemporary(path);
        if (temporary.fd < 0) {
            return temporary.error;
        }
        error = platform::WriteAll(temporary.fd, text);
        if (error == 0) {
            error = platform::RenameWithoutReplacing(temporary.path, path);
        }
        if (error != 0) {
            platform::RemoveFile(temporary.path);
        }
        // Closed only once named, so that no tidier takes the file for a killed writer's.
        platform::Close(temporary.fd);
    }
    return error;
}

}  // namespace

std::vector<NewFileResult> WriteNewFiles(const fs::path& folder,
                                         std::span<const FileToWrite> files) {
    std::vector<NewFileResult> results;
    results.reserve(files.size());
    std::vector<std::string> written;
    for (const FileToWrite& file : files) {
        const int error = WriteUnderNewName(file.path, file.text);
        if (error != 0) {
            results.push_back(NewFileFailure(error));
        } else {
            results.emplace_back();
            written.push_back(file.path);
        }
    }
    if (written.empty()) {
        return results;
    }
    if (const int error = platform::SyncFolderContents(folder.string(), written); error != 0) {
        // Not known to be on disk, so not reported as written: taken back.
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (results[i]) {
                platform::RemoveFile(files[i].path);
                results[i] = NewFileFailure(error);
            }
        }
    }
    return results;
}

std::optional<std::string> ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        return std::nullopt;
    }
    return text.str();
}

std::string ReplaceFile(const fs::path& path, std::string_view text) {
    const platform::TemporaryFile temporary = CreateHeldTemporary(path.string());
    if (temporary.fd < 0) {
        return std::strerror(temporary.error);
    }
    int error = platform::WriteAll(temporary.fd, text);
    if (error == 0 && platform::SyncToDisk(temporary.fd) != 0) {
        error = errno;
    }
    std::error_code renamed;
    if (error == 0) {
        fs::rename(temporary.path, path, renamed);
    }
    if (error != 0 || renamed) {
        platform::RemoveFile(temporary.path);
    }
    platform::Close(temporary.fd);
    if (error != 0) {
        return std::strerror(error);
    }
    return renamed ? renamed.message() : std::string();
}

bool IsTemporaryName(std::string_view name) {
    const std::size_t mark = name.rfind(kTemporaryMark);
    if (mark == std::string_view::npos || mark == 0) {
        return false;
    }
    const std::string_view digits = name.substr(mark + kTemporaryMark.size());
    return !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
}

void RemoveAbandonedTemporaries(const fs::path& folder) {
    std::error_code error;
    for (const auto& item : fs::directory_iterator(folder, error)) {
        if (!IsTemporaryName(item.path().filename().string())) {
            continue;
        }
        const std::string path = item.path().string();
        const int fd = platform::OpenForReading(path);
        if (fd < 0) {
            continue;
        }
        // Held by its writer while it is written: a file nobody holds is a dead writer's.
        if (platform::LockWithoutWaiting(fd) == 0 && platform::IsOpenFileAt(fd, path)) {
            platform::RemoveFile(path);
        }
        platform::Close(fd);
    }
}

FileClaim::~FileClaim() {
    if (fd_ >= 0) {
        platform::Close(fd_);
    }
}

std::optional<FileClaim> ClaimFile(const fs::path& path) {
    const int fd = platform::OpenForReading(path.string());
    if (fd < 0) {
        return std::nullopt;
    }
    FileClaim claim(fd);
    if (platform::LockWithoutWaiting(fd) != 0 || !platform::IsOpenFileAt(fd, path.string())) {
        return std::nullopt;
    }
    return claim;
}

}  // namespace selvano
