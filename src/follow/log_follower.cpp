#include "follow/log_follower.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file_io.h"

namespace selvano {

std::filesystem::path LogFollower::Location() const {
    return platform::PathFromUtf8(path_);
}

namespace {

namespace fs = std::filesystem;

// How much of the text before the read position is checked at each poll; a log rewritten
// from its beginning almost never repeats this much of its old text at the same place.
constexpr std::size_t kTailSize = 256;

LogFollower::Update Gone(const std::string& reason) {
    return {.change = LogFollower::Change::Gone, .text = {}, .error = reason, .more = false};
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
    if (fs::is_directory(Location(), error)) {
        return Gone(std::make_error_code(std::errc::is_a_directory));
    }
    const auto identity = IdentityOf(Location(), error);
    // A device or a pipe has no size to follow (and /dev/zero no end).
    if (identity && !fs::is_regular_file(Location(), error)) {
        return Gone(std::make_error_code(std::errc::operation_not_supported));
    }
    if (!file_.is_open()) {
        if (!identity) {
            return Gone(error);
        }
        if (!Open(*identity)) {
            return Gone(StreamReason());
        }
        Update update = Read(Change::Appended);
        if (update.change == Change::Appended && update.text.empty()) {
            update.change = Change::None;  // the first poll of an empty file
        }
        return update;
    }

    if (!identity || *identity != identity_) {
        // Renamed away or deleted: what it gained last is still to be handed out.
        Update rest = Read(Change::Appended);
        if (rest.change == Change::Gone || !rest.text.empty()) {
            rest.more = rest.change != Change::Gone;
            return rest;
        }
        if (!identity) {
            return Gone(error);
        }
        if (!Open(*identity)) {
            return Gone(StreamReason());
        }
        return Read(Change::Restarted);
    }

    file_.clear();
    errno = 0;
    if (!file_.seekg(0, std::ios::end)) {
        return Gone(StreamReason());
    }
    const auto size = static_cast<std::uint64_t>(file_.tellg());
    if (size < offset_ || !TextBeforeOffsetIsUnchanged()) {
        offset_ = 0;
        tail_.clear();
        return Read(Change::Restarted);
    }
    if (size == offset_) {
        return {};
    }
    return Read(Change::Appended);
}

bool LogFollower::Open(const FileIdentity& identity) {
    file_.close();
    file_.clear();
    errno = 0;
    file_.open(Location(), std::ios::binary);
    identity_ = identity;
    offset_ = 0;
    tail_.clear();
    return file_.is_open();
}

bool LogFollower::TextBeforeOffsetIsUnchanged() {
    if (tail_.empty()) {
        return true;
    }
    std::string now(tail_.size(), '\0');
    file_.clear();
    file_.seekg(static_cast<std::streamoff>(offset_ - tail_.size()));
    file_.read(now.data(), static_cast<std::streamsize>(now.size()));
    return file_.gcount() == static_cast<std::streamsize>(now.size()) && now == tail_;
}

LogFollower::Update LogFollower::Read(Change change) {
    Update update;
    update.change = change;
    update.text.resize(chunkSize_);
    file_.clear();
    errno = 0;
    if (!file_.seekg(static_cast<std::streamoff>(offset_))) {
        return Gone(StreamReason());
    }
    file_.read(update.text.data(), static_cast<std::streamsize>(chunkSize_));
    if (file_.bad()) {
        return Gone(StreamReason());
    }
    const auto got = static_cast<std::size_t>(file_.gcount());
    update.text.resize(got);
    offset_ += got;
    // A full chunk may have more behind it; a short one reached the end of the file.
    update.more = got == chunkSize_;

    tail_.append(update.text, got - std::min(got, kTailSize));
    tail_.erase(0, tail_.size() - std::min(tail_.size(), kTailSize));
    return update;
}

}  // namespace selvano
