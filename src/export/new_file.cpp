/*
 * Writes a file under a name that must still be free. The data goes to a temporary file beside the
 * target, which is renamed into place only after every write, the sync and the close have
 * succeeded. NewFileFailure turns the system's error numbers into reasons for the operator.
 */
#include "export/new_file.h"

#include <cerrno>
#include <cstring>

#include "platform/file_io.h"

namespace selvano {

Unexpected<NewFileNotWritten> NewFileFailure(int error) {
    if (error == EEXIST) {
        return Unexpected<NewFileNotWritten>({true, "a file of that name already exists"});
    }
    return Unexpected<NewFileNotWritten>({false, std::strerror(error)});
}

NewFileResult WriteNewFile(const std::string& path, std::string_view bytes) {
    const platform::TemporaryFile temporary = platform::CreateTemporaryBeside(path);
    if (temporary.fd < 0) {
        return NewFileFailure(temporary.error);
    }
    int error = platform::WriteAll(temporary.fd, bytes);
    // errno is read right after the failing call. Each later step keeps an error only while none
    // has been recorded, so the first failure is the one reported.
    if (error == 0 && platform::SyncToDisk(temporary.fd) != 0) {
        error = errno;
    }
    // The descriptor is closed even after a failed write, but a close error never overwrites an
    // earlier one.
    if (platform::Close(temporary.fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0) {
        error = platform::RenameWithoutReplacing(temporary.path, path);
    }
    if (error == 0) {
        return {};
    }
    // Reached on every failure, a taken name included, so no temporary file is left behind.
    platform::RemoveFile(temporary.path);
    return NewFileFailure(error);
}

}  // namespace selvano
