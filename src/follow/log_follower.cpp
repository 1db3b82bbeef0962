#include "follow/log_follower.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace selvano {

namespace {

namespace fs = std::filesystem;

LogFollower::Update Gone(const std::string& reason) {
    return {.change = LogFollower::Change::Gone, .text = {}, .error = reason};
}

LogFollower::Update Gone(const std::error_code& error) {
    return Gone(error.message());
}

// The reason a stream failed: the system's error number where it set one.
std::string StreamReason() {
    return std::strerror(errno != 0 ? errno : EIO);
}

}  // namespace

LogFollower::Update LogFollower::Poll() {
    std::error_code error;
    if (fs::is_directory(path_, error)) {
        return Gone(std::make_error_code(std::errc::is_a_directory));
    }
    const auto identity = IdentityOf(path_, error);
    if (!identity) {
        return Gone(error);
    }
    const std::uintmax_t size = fs::file_size(path_, error);
    if (error) {
        return Gone(error);
    }

    Update update;
    if (!started_) {
        update.change = Change::Appended;
    } else if (*identity != identity_ || size < offset_) {
        update.change = Change::Restarted;
        offset_ = 0;
    } else if (size == offset_) {
        return update;
    } else {
        update.change = Change::Appended;
    }
    started_ = true;
    identity_ = *identity;

    errno = 0;
    std::ifstream file(path_, std::ios::binary);
    if (!file || !file.seekg(static_cast<std::streamoff>(offset_))) {
        return Gone(StreamReason());
    }
    char buffer[1 << 16];
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
        update.text.append(buffer, static_cast<std::size_t>(file.gcount()));
    }
    if (file.bad()) {
        return Gone(StreamReason());
    }
    offset_ += update.text.size();
    if (update.change == Change::Appended && update.text.empty()) {
        update.change = Change::None;  // the first poll of an empty file
    }
    return update;
}

}  // namespace selvano
