#include "follow/log_follower.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace selvano {

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

std::string Reason(int error) {
    return std::strerror(error != 0 ? error : EIO);
}

}  // namespace

LogFollower::Update LogFollower::Poll() {
    Update update;
    File file(std::fopen(path_.c_str(), "rb"), &std::fclose);
    struct stat status {};
    if (!file || ::fstat(::fileno(file.get()), &status) != 0) {
        update.change = Change::Gone;
        update.error = Reason(errno);
        return update;
    }
    if (S_ISDIR(status.st_mode)) {
        update.change = Change::Gone;
        update.error = Reason(EISDIR);
        return update;
    }

    const Identity identity{static_cast<std::uint64_t>(status.st_dev),
                            static_cast<std::uint64_t>(status.st_ino)};
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (!started_) {
        update.change = Change::Appended;
    } else if (identity != identity_ || size < offset_) {
        update.change = Change::Restarted;
        offset_ = 0;
    } else if (size == offset_) {
        return update;
    } else {
        update.change = Change::Appended;
    }
    started_ = true;
    identity_ = identity;

    if (std::fseek(file.get(), static_cast<long>(offset_), SEEK_SET) != 0) {
        update.change = Change::Gone;
        update.error = Reason(errno);
        return update;
    }
    char buffer[1 << 16];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;) {
        update.text.append(buffer, got);
    }
    if (std::ferror(file.get()) != 0) {
        update.change = Change::Gone;
        update.error = Reason(errno);
        update.text.clear();
        return update;
    }
    offset_ += update.text.size();
    if (update.change == Change::Appended && update.text.empty()) {
        update.change = Change::None;  // the first poll of an empty file
    }
    return update;
}

}  // namespace selvano
