#include "export/new_file.h"

#include <cerrno>
#include <cstring>
#include <random>

#include "platform/file_io.h"

namespace selvano {

namespace {

NewFileResult FailedWith(int error) {
    return {NewFileStatus::Failed, std::strerror(error)};
}

struct TemporaryFile {
    int fd = -1;
    std::string path;
    int error = 0;
};

// A fresh name beside path, created exclusively so no other file or link is opened.
TemporaryFile CreateTemporaryBeside(const std::string& path) {
    std::random_device seed;
    std::mt19937 random(seed());
    TemporaryFile temporary;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary.path = path + ".tmp" + std::to_string(random() % 1000000);
        temporary.fd = platform::CreateNewFile(temporary.path);
        if (temporary.fd >= 0 || errno != EEXIST) {
            temporary.error = temporary.fd >= 0 ? 0 : errno;
            return temporary;
        }
    }
    temporary.error = EEXIST;
    return temporary;
}

}  // namespace

NewFileResult WriteNewFile(const std::string& path, std::string_view bytes) {
    const TemporaryFile temporary = CreateTemporaryBeside(path);
    if (temporary.fd < 0) {
        return FailedWith(temporary.error);
    }
    int error = platform::WriteAll(temporary.fd, bytes);
    if (error == 0 && platform::SyncToDisk(temporary.fd) != 0) {
        error = errno;
    }
    if (platform::Close(temporary.fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0) {
        error = platform::RenameWithoutReplacing(temporary.path, path);
    }
    if (error == 0) {
        return {NewFileStatus::Written, {}};
    }
    platform::RemoveFile(temporary.path);
    if (error == EEXIST) {
        return {NewFileStatus::NameTaken, "a file of that name already exists"};
    }
    return FailedWith(error);
}

}  // namespace selvano
