#include "export/new_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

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
        temporary.fd =
            ::open(temporary.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (temporary.fd >= 0 || errno != EEXIST) {
            temporary.error = temporary.fd >= 0 ? 0 : errno;
            return temporary;
        }
    }
    temporary.error = EEXIST;
    return temporary;
}

// 0 when every byte reached the file, or the error that stopped it. A write beyond a
// file size limit fails with EFBIG as a full disk fails with ENOSPC.
int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// Gives the complete file its name, failing with EEXIST when anything has that name.
int RenameWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // A file system without the flag: a hard link fails on an existing name as well.
    if (::link(from.c_str(), to.c_str()) != 0) {
        return errno;
    }
    ::unlink(from.c_str());
    return 0;
}

}  // namespace

NewFileResult WriteNewFile(const std::string& path, std::string_view bytes) {
    const TemporaryFile temporary = CreateTemporaryBeside(path);
    if (temporary.fd < 0) {
        return FailedWith(temporary.error);
    }
    int error = WriteAll(temporary.fd, bytes);
    if (error == 0 && ::fsync(temporary.fd) != 0) {
        error = errno;
    }
    if (::close(temporary.fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0) {
        error = RenameWithoutReplacing(temporary.path, path);
    }
    if (error == 0) {
        return {NewFileStatus::Written, {}};
    }
    ::unlink(temporary.path.c_str());
    if (error == EEXIST) {
        return {NewFileStatus::NameTaken, "a file of that name already exists"};
    }
    return FailedWith(error);
}

}  // namespace selvano
