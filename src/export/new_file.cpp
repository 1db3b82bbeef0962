#include "export/new_file.h"

#include <cerrno>
#include <cstring>

#include "platform/file_io.h"

namespace selvano {

namespace {

NewFileResult FailedWith(int error) {
    return {NewFileStatus::Failed, std::strerror(error)};
}

}  // namespace

NewFileResult WriteNewFile(const std::string& path, std::string_view bytes) {
    const platform::TemporaryFile temporary = platform::CreateTemporaryBeside(path);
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
